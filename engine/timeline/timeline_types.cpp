/*
 * Registers one component and one record with the reflection registry, pairing each field name
 * with a member pointer.
 */
#include "engine/timeline/timeline_types.h"

#include "engine/reflect/registry.h"
#include "engine/timeline/animation_clip.h"
#include "engine/timeline/timeline_player.h"

namespace engine::timeline {

void RegisterTimelineTypes(reflect::Registry& registry) {
  // The component stands for the whole set: once it is present, the record below is skipped too.
  if (registry.Get<TimelinePlayer>()) return;
  registry.Component<TimelinePlayer>("TimelinePlayer")
      .Field("asset", &TimelinePlayer::asset)
      .Field("playOnAwake", &TimelinePlayer::playOnAwake)
      .Field("speed", &TimelinePlayer::speed);
  registry.Record<AnimationClipSettings>("AnimationClipSettings")
      .Field("state", &AnimationClipSettings::state)
      .Field("speed", &AnimationClipSettings::speed);
}

}  // namespace engine::timeline
