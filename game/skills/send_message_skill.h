#pragma once
#include <string>

#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "SendMessage": the rich-text `message` on the message bar. The clip acts on the owner only;
/// its "isSync" sends the line to every client rather than widening where the clip acts.
struct SendMessageSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool toEveryClient = false;  ///< "isSync" in data
    std::string message;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
