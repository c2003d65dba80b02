#pragma once
#include <string>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "ChangeQuest": the HUD's quest becomes `text` ("{curStatue}" replaced by the statue
/// points), at once with `isSet`, else with the quest line's fade; the master passes it on.
struct ChangeQuestSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSet = false;
    std::string text;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
