#pragma once
#include "engine/core/math.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "SetOutline": the outline colour and flag of each target, set on the owner; the entity
/// state sync carries them to the other clients.
struct SetOutline {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    engine::Color color{1, 1, 1, 1};
    bool isOutline = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
