#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/modified_stats.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// Deals the context's damage record to each target, or the stacked hits of its buff.
struct DamageSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool buffStack = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Adds or removes buffs on the targets, through each target's owner.
struct BuffSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  enum class SkillHandleType : std::int32_t { Add = 0, Remove = 1, RemoveTag = 2, RemoveAll = 3 };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillHandleType skillHandleType = SkillHandleType::Add;
    std::vector<std::string> buffs;  ///< buff ids; for `RemoveTag`, the tags
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Gives each target a timed one-entry stat modifier, through its owner.
struct ModifiedStatsSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    std::string statsDuration;
    std::vector<ModifiedStats> modifiedStats;  ///< only the first entry is used
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Fires another skill for the caster at the targets.
struct CastSkillModelSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = false;
    std::string skillID;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the handling enum.
void RegisterEntityEffectKindEnums(engine::reflect::Registry& registry);

}  // namespace game
