#pragma once
#include <cstdint>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "PlayFrontSight": the reticle pulses `value` times, `duration` seconds a pulse ("pulseDuration"
/// in data).
struct PlayFrontSightSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    std::int32_t value = 1;
    float duration = 0.15f;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
