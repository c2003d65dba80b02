#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/timeline/timeline_asset.h"

namespace engine::timeline {

class TimelineService;

/// One play of a timeline: a behaviour per clip and where each stands. Made by `TimelinePlayer`.
struct PlayGraph {
  struct ClipState {
    const TimelineClip* clip = nullptr;
    std::size_t track = 0;
    std::unique_ptr<ClipBehaviour> behaviour;
    bool entered = false;
    bool inFrame = false;
    bool crossed = false;
  };
  std::shared_ptr<const TimelineAsset> asset;
  std::vector<ClipState> clips;
  bool stopping = false;
};

/// Plays a timeline asset on its object. Each `Play` builds a fresh graph: one behaviour per clip,
/// copied from the clip's settings (in the storage of an ended play of the same timeline, when
/// the service keeps one and the clip's behaviour can be remade). The `TimelineService` advances playing players once per
/// rendered frame on game time; the play stops at the timeline's end (it does not wrap).
///
/// One evaluation: leaving clips get `OnBehaviourPause`; every clip in the frame gets
/// `OnBehaviourPlay` on entering and `PrepareFrame`, then every one gets `ProcessFrame`. Tracks go
/// in asset order, clips in start order. Forward play gives every clip it crosses at least one
/// frame; a forward `SetTime` skips the clips it jumps over; a backward one re-enters clips.
/// A `Pause`, `Stop`, `Play` or `SetAsset` from a callback, or the object's deactivation, ends the
/// evaluation at once; a `SetTime` from a callback takes effect at the next evaluation.
class TimelinePlayer : public Component {
 public:
  /// Asset path of the timeline ("TimeLine/<name>", read from assets/TimeLine/<name>.json).
  std::string asset;
  /// Plays when the object is enabled.
  bool playOnAwake = false;
  /// Multiplies the game time the player advances by.
  float speed = 1;

  struct Output {
    std::string trackName;
    std::string trackType;
    BindingKind binding = BindingKind::Object;
  };

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Replaces the timeline (an inline one, or one from the library); ends a running play and
  /// clears every binding, also when the asset is the same.
  void SetAsset(std::shared_ptr<const TimelineAsset> timeline);
  /// The timeline to play: the one set, else the one the `asset` path names (null if none loads).
  std::shared_ptr<const TimelineAsset> playableAsset();

  /// Builds a fresh graph and starts at time 0 (or at a time set since the last evaluation);
  /// a running play ends first. Does nothing on an inactive player or without a timeline.
  void Play();
  /// Stops advancing; the clips being played get `OnBehaviourPause`. The graph stays until
  /// `Stop` or the next `Play`.
  void Pause();
  /// Ends the play: `OnBehaviourPause` for the clips being played, then `OnGraphStop` for every
  /// clip, once per graph.
  void Stop();
  /// False when paused, stopped, ended or never played.
  bool isPlaying() const { return playing_; }

  /// The playhead in seconds (a time set by `SetTime` reads back at once).
  double time() const { return pendingTime_ ? *pendingTime_ : time_; }
  /// Moves the playhead: the next evaluation is at this time, without adding the frame's time.
  /// The last call before an evaluation wins.
  void SetTime(double seconds);
  /// Evaluates the graph now at the current time, without advancing (so t = 0 can act in the
  /// frame of the `Play`). Nothing without a graph.
  void Evaluate();

  /// {track name, track type} of the timeline's tracks, in asset order.
  std::vector<Output> Outputs();
  /// Binds a track's output, effective from the next evaluation. False for an index out of range.
  bool SetBinding(std::size_t track, Handle<GameObject> object);
  bool SetBinding(std::size_t track, Handle<anim::SpriteAnimator> animator);

  /// One frame of `gameSeconds` (called by the service).
  void Advance(float gameSeconds);

 private:
  struct Binding {
    Handle<GameObject> object;
    Handle<anim::SpriteAnimator> animator;
  };
  using ClipState = PlayGraph::ClipState;
  using Graph = PlayGraph;
  enum class Hook { GraphStart, GraphStop, Play, Pause, Prepare, Process };

  void Run(float frameSeconds, bool advance);
  void EndGraph();
  /// Calls one hook of one clip, catching what it throws.
  void Call(ClipState& state, Hook hook, const FrameInfo& info = {});
  FrameInfo InfoAt(const ClipState& state, double t, float dt) const;
  TrackBinding Resolve(std::size_t track) const;
  void ResizeBindings();
  /// A graph of fresh behaviours for `timeline`, in the storage of a spare one of the service's
  /// when it has one.
  std::shared_ptr<Graph> MakeGraph(const std::shared_ptr<const TimelineAsset>& timeline, TimelineService& service);

  std::shared_ptr<const TimelineAsset> asset_;
  std::shared_ptr<Graph> graph_;
  std::vector<Binding> bindings_;
  std::vector<Binding> evalBindings_;
  double time_ = 0;
  std::optional<double> pendingTime_;
  bool playing_ = false;
  /// Counts the changes that end an evaluation (play, pause, stop, new asset).
  std::uint64_t generation_ = 0;
  bool registered_ = false;
  friend class TimelineService;
};

}  // namespace engine::timeline
