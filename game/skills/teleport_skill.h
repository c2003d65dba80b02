/*
 * Declares a skill action that sends all its targets to the same absolute 2D point, so several
 * targets end up on top of each other.
 */
#pragma once
#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "game/skills/skill_kind_behaviour.h"

namespace game {

/// Puts each target at `position`, at depth 0.
struct TeleportSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    engine::Vec2 position;
    // Binds the position alone; the target type and the sync flag are not read from data here.
    static void Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("position", &Settings::position); }
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
