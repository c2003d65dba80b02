#pragma once
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "TransitionMovieMode": the letterbox comes in with `isMovieMode` (the HUD and reticle hide),
/// else goes out, over `waitTime` seconds.
struct TransitionMovieModeSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    bool isMovieMode = true;
    float waitTime = 0.5f;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
