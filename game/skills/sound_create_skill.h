#pragma once
#include <string>
#include <vector>

#include "game/skills/presentation_point.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// "SoundCreate": one sound, drawn from `audioClip`, at a point of each target, for every client.
struct SoundCreateSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    /// Names of sound effects.
    std::vector<std::string> audioClip;
    SoundPath soundPath = SoundPath::GunFire;
    std::string path;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The instant form a skill's `skills` list runs.
using SoundCreateSkillModule = SkillKindModule<SoundCreateSkill>;

}  // namespace game
