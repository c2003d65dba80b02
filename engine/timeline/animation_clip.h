#pragma once
#include <string>

#include "engine/timeline/clip_behaviour.h"

namespace engine::timeline {

class TimelineKinds;

/// Settings of an "Animation" clip: the animator state shown while the playhead is inside.
struct AnimationClipSettings {
  std::string state;
  /// Seconds of the state per second of the clip.
  float speed = 1;
};

/// Shows its state at the clip's local time times `speed` on the track's animator, through
/// `SpriteAnimator::Sample` (which holds the animator's own state machine for that frame).
/// Inert while the track is unbound.
class AnimationClipBehaviour : public ClipBehaviour {
 public:
  explicit AnimationClipBehaviour(const AnimationClipSettings& settings) : settings_(settings) {}
  /// As new from `settings`, keeping the storage of the last play.
  void Remake(const AnimationClipSettings& settings) { settings_ = settings; }
  void ProcessFrame(const FrameInfo& info, const TrackBinding& bound) override;

 private:
  AnimationClipSettings settings_;
};

/// The built-in "Animation" track, bound to a `SpriteAnimator`, taking "Animation" clips.
void AddAnimationTrack(TimelineKinds& kinds);

}  // namespace engine::timeline
