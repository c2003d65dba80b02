#pragma once
#include "engine/core/handle.h"

namespace engine {
class GameObject;
namespace anim {
class SpriteAnimator;
}
}  // namespace engine

namespace engine::timeline {

class TimelinePlayer;

/// What a clip's behaviour is told about the frame being evaluated.
struct FrameInfo {
  /// Seconds since the clip began (player time minus the clip's start), at most its duration.
  double localTime = 0;
  /// The clip's length in seconds.
  double duration = 0;
  /// The frame's game time times the player's speed; also on a frame evaluated at a time set by
  /// `SetTime` (the held frames still pass), 0 for `Evaluate()`.
  float deltaTime = 0;
};

/// The output a track is bound to, resolved for this evaluation: null when unbound or destroyed.
struct TrackBinding {
  GameObject* object = nullptr;
  anim::SpriteAnimator* animator = nullptr;
};

/// The behaviour of one clip for one play. Every `Play` makes a fresh one per clip from the clip's
/// settings (or remakes the one of the player's last play as fresh, see `ClipKind`), so two
/// players of one asset, or two plays of one player, never share state. Within a
/// frame every active behaviour gets `PrepareFrame` before any gets `ProcessFrame`.
class ClipBehaviour {
 public:
  virtual ~ClipBehaviour() = default;

  /// Once when the play starts, for every clip of the timeline.
  virtual void OnGraphStart() {}
  /// Once when the play ends (its end, `Stop`, `SetAsset`, a new `Play`, or the player's object
  /// deactivated or destroyed), for every clip. Calls made from here never call it again.
  virtual void OnGraphStop() {}
  /// When the playhead enters the clip (again after a jump back).
  virtual void OnBehaviourPlay(const FrameInfo&) {}
  /// When the playhead leaves the clip, on `Pause`, and at the end.
  virtual void OnBehaviourPause(const FrameInfo&) {}
  virtual void PrepareFrame(const FrameInfo&) {}
  virtual void ProcessFrame(const FrameInfo&, const TrackBinding&) {}

  /// The player running this behaviour; null once it is destroyed.
  TimelinePlayer* player() const;

 private:
  friend class TimelinePlayer;
  Handle<TimelinePlayer> player_;
};

}  // namespace engine::timeline
