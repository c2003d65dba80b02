#pragma once
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "game/skills/skill_kind_behaviour.h"

namespace game {

/// One impulse on each target's body: `direction` times `force` (not normalised, so the
/// direction's length scales the push), or along the rotation of the target's child at `path`.
struct PushSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    /// Turned by the way each target faces.
    bool isEntityDirection = false;
    bool isReverse = false;
    /// Used when it holds two characters or more.
    std::string path;
    engine::Vec2 direction;
    float force = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  /// The impulse for `target`, or none when its child at `path` is missing.
  static std::optional<engine::Vec2> Impulse(const Settings& s, const engine::GameObject& target);
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
