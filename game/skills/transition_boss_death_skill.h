#pragma once
#include "engine/core/math.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "TransitionBossDeath": with at least one target, the boss-death flash centred on the
/// screen, with the three waits (s).
struct TransitionBossDeathSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    engine::Vec3 offset;  ///< kept for the data; the flash is always centred on the screen
    float waitTime1 = 0.5f;
    float waitTime2 = 0.5f;
    float waitTime3 = 0.5f;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
