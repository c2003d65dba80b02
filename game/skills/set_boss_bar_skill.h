#pragma once
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "SetBossBar": every client's HUD boss bar follows the first target, by its identity sent as
/// "SyncBossBar" to all on the local character's view (outside a room, this HUD only). A first
/// target without an identity sends nothing.
struct SetBossBarSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
