#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class World;

/// The World's tweens: sequences of tweens, holds and calls, advanced once per rendered frame
/// after Update and the routines (step 3), each on game or real time. Components keep the
/// TweenHandle of a sequence; the service owns the sequence.
///
/// Callbacks (OnComplete, AppendCallback, OnUpdate) may kill or create sequences, their own
/// included; one that throws is logged and its sequence killed. Released sequences keep their
/// storage for the next one, so a sequence rebuilt every frame allocates nothing once warm.
/// Cost per frame: O(steps) over the running sequences, one handle lookup per tween write.
class TweenService final : public Service {
 public:
  explicit TweenService(World& world) : world_(world) {}

  /// The World's service, added when there is none yet.
  static TweenService& Of(World& world);

  /// A new, empty sequence on game time; it plays once, is released when it completes and is
  /// owned by nothing.
  TweenHandle Sequence();
  /// Calls `callback` after `seconds` of the given clock; kill the handle to cancel.
  TweenHandle CallAfter(float seconds, std::function<void()> callback, TimeMode mode = TimeMode::Game);

  void Update() override;

  /// Sequences alive (running, paused or kept after completion).
  std::size_t activeCount() const;

 private:
  friend class TweenHandle;

  struct Step {
    float at;
    bool isCall;
    bool done;
    Tween tween;
    std::function<void()> call;
  };
  struct Slot {
    std::uint32_t generation = 1;
    bool live = false;
    std::vector<Step> steps;
    float length = 0;
    float lastStart = 0;
    float elapsed = 0;
    int loops = 1;
    int pass = 0;
    TimeMode mode = TimeMode::Game;
    bool keep = false;
    bool playing = true;
    bool complete = false;
    bool started = false;
    // Made during the service's own step: plays from the next frame.
    bool held = false;
    bool owned = false;
    bool ownerParks = false;
    // Running callbacks of this sequence: a release then waits, so nothing runs on freed state.
    int busy = 0;
    bool clearPending = false;
    Handle<GameObject> owner;
    std::function<void()> onComplete;
  };

  Slot* Find(TweenHandle handle);
  /// A step into a sequence that has not started; false (logged) once it has.
  bool AddStep(TweenHandle handle, float at, Tween tween, std::function<void()> call, bool isAppend);
  /// Moves the sequence on by `seconds`, through its passes and its completion.
  void Advance(std::uint32_t index, float seconds);
  /// Runs the steps due up to the slot's elapsed time; false when the sequence was killed.
  bool RunSteps(std::uint32_t index);
  /// The completion, then the release unless kept (or `release`).
  void Finish(std::uint32_t index, bool release);
  /// Runs `fn` with the slot marked busy; a throw is logged and kills the sequence.
  template <class F>
  void Guarded(std::uint32_t index, F&& fn);
  bool OwnerGone(const Slot& slot) const;
  void Kill(TweenHandle handle, bool complete);
  void Release(std::uint32_t index);

  World& world_;
  // A deque: slots made inside a callback never move the one whose callback runs.
  std::deque<Slot> slots_;
  std::vector<std::uint32_t> free_;
  bool updating_ = false;
};

}  // namespace engine
