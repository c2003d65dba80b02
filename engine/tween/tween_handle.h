#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/tween.h"

namespace engine {

class GameObject;

/// Which clock a sequence runs on: game time (deltaTime; a time scale of 0 freezes it) or
/// real time (unscaledDeltaTime).
enum class TimeMode { Game, Real };

/// A stored reference to a sequence of the current World's TweenService (slot index plus
/// generation, like Handle). Null, killed and finished (not kept) sequences read inactive, and
/// every call on them does nothing. Resolving costs one service lookup.
///
/// A sequence is built in the frame it is made (Append, Join, ... return the handle for
/// chaining); steps added once it has started running are refused with a log line. It plays
/// from the next advance of the service: in the frame it is made when made before the
/// service's step (Update, routines), else in the next.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

  /// Alive: not killed, and not finished unless kept after completion.
  bool isActive() const;
  /// Active, not paused and not finished.
  bool isPlaying() const;

  /// The tween after everything so far.
  TweenHandle& Append(Tween tween);
  /// The tween at the start of the step appended or joined last (the sequence's start when
  /// none was).
  TweenHandle& Join(Tween tween);
  /// A hold of `seconds` at the end.
  TweenHandle& AppendInterval(float seconds);
  /// A call at the end of what is there so far.
  TweenHandle& AppendCallback(std::function<void()> callback);
  /// The tween at `seconds` from the start of the sequence.
  TweenHandle& Insert(float seconds, Tween tween);
  /// Called once, when the last pass ends (not on Kill()).
  TweenHandle& OnComplete(std::function<void()> callback);
  /// Passes to play (default 1); -1 loops without end. Every pass starts again from the
  /// first pass's start values. A sequence of zero length plays once.
  TweenHandle& Loops(int passes);
  /// When finished the sequence stays active (isPlaying false) until it is killed; otherwise
  /// it is released as it completes.
  TweenHandle& KeepAfterComplete();
  TweenHandle& SetTimeMode(TimeMode mode);
  /// Killed without completion when `object` is destroyed or, with `alsoWhenParked`, is
  /// inactive in the hierarchy (pooled and parked).
  TweenHandle& OwnedBy(const GameObject& object, bool alsoWhenParked = false);

  /// Stops where it is; with `complete` first jumps to the end of the current pass and runs
  /// the completion. Safe inside the sequence's own callbacks.
  void Kill(bool complete = false);
  void Pause();
  void Play();

  std::uint32_t index() const { return index_; }
  std::uint32_t generation() const { return generation_; }
  bool operator==(const TweenHandle&) const = default;

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
