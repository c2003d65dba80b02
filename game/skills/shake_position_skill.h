#pragma once
#include <string>

#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "game/skills/skill_kind_behaviour.h"

namespace game {

/// Shakes each target's child at `path` (the target itself for an empty path) around
/// `position`, and puts it back at `position` when its shake ends.
struct ShakePositionSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    std::string path;
    /// Local position of the shaken child, before and after.
    engine::Vec3 position;
    float shakeDuration = 0;
    engine::Vec3 strength;
    int vibrato = 0;
    /// Degrees of direction randomness between shakes.
    int randomness = 0;
    bool snapping = false;
    bool fadeOut = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
