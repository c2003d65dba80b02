#pragma once
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "ShowSprite": fades the alpha of every sprite of every target, all together, to 1 (shown)
/// or 0 over `durationShow` seconds. The fades run on after the clip.
struct ShowSprite {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    bool isShow = false;
    float durationShow = 1;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
