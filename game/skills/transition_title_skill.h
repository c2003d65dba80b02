#pragma once
#include <string>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "TransitionTitle": the title band with `title` and `titleSub`, in and out over `waitTime1`
/// seconds each, held `waitTime2`.
struct TransitionTitleSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    std::string title;
    std::string titleSub;
    float waitTime1 = 0.5f;
    float waitTime2 = 1;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
