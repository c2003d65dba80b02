#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "Transition": a circle wipe at the caster's position plus `offset`, once per target (so
/// none for no target), on every client unless `isSync` is cleared.
struct TransitionSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  /// Which way the circle goes.
  enum class TransitionType : std::int32_t {
    CircleStart = 0,  ///< closes onto the point
    CircleEnd = 1,    ///< opens from the point
  };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    TransitionType transitionType = TransitionType::CircleStart;
    engine::Vec3 offset;
    std::int32_t waitSize = 1000;
    float waitTime = 1;
    float startTime = 1;
    float endTime = 0.5f;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void RegisterTypes(engine::reflect::Registry& registry);
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
