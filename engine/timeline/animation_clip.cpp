/*
 * Poses the bound animator from the clip's local time and registers the clip kind and its track
 * under the same name.
 */
#include "engine/timeline/animation_clip.h"

#include "engine/anim/sprite_animator.h"
#include "engine/timeline/timeline_kinds.h"

namespace engine::timeline {

void AnimationClipBehaviour::ProcessFrame(const FrameInfo& info, const TrackBinding& bound) {
  if (!bound.animator) return;
  // At speed 0.5, a local time of 2 seconds samples the state at 1 second.
  bound.animator->Sample(settings_.state, float(info.localTime * settings_.speed));
}

void AddAnimationTrack(TimelineKinds& kinds) {
  kinds.AddClipKind<AnimationClipSettings, AnimationClipBehaviour>("Animation");
  kinds.AddTrackType({"Animation", BindingKind::Animator, {"Animation"}});
}

}  // namespace engine::timeline
