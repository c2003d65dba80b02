#pragma once
#include <string>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "SetCamera": with `isTrace` the follow camera traces the object at `path` under the first
/// target (the target itself for no path) and tweens its size to `size` over `time`; then, with
/// at least one target, the look-ahead toward the aim is set to `isFrontSightTrace`.
struct SetCameraSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    float size = 9;
    float time = 0.5f;
    bool isTrace = false;
    bool isFrontSightTrace = false;
    std::string path;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
