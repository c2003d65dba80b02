#pragma once
#include <cstdint>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "BlackSprite": paints each target's sprites black over the interface layer, or white again
/// on the middle layer.
struct BlackSpriteSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  /// Sorting layers: "Middle", where characters draw, and "UI", above the world.
  static constexpr std::int32_t kMiddleLayer = 0;
  static constexpr std::int32_t kUILayer = 100;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    bool isBlack = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
