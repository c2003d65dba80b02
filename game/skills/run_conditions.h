#pragma once
// The conditions that test the run's state and positions. Those of the run's state ignore
// their targets: the clip fails once at most, and an empty list does not matter.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "game/combat/factions_type.h"
#include "game/skills/condition_family.h"

namespace game {

/// A run extension is on.
struct ExtendCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  enum class ExtendType : std::int32_t { Greed = 0, Delusion = 1, Swarming = 2, Nightmare = 3, Evolve = 4, Demon = 5 };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    ExtendType extendType = ExtendType::Greed;
    bool isReverse = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The stage's boss still lives.
struct IsBossKillCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  using Settings = ReverseConditionSettings;
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Two players or more take part.
struct IsMultiplayerCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  using Settings = ReverseConditionSettings;
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The stage number lies in [minStage, maxStage].
struct MapStageCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    float minStage = 0;
    float maxStage = 0;
    bool isReverse = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Nothing of the `groundLayer` layers between the caster and each target's middle. The
/// module's ray starts `offset` away from the caster.
struct LineObstacleCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    std::vector<std::string> groundLayer;  ///< layer names
    engine::Vec3 offset;                   ///< the module's only
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Finds the nearest entity of a faction near an origin (the caster, or the first of the
/// target or track list) and makes it the only track target.
struct NearEntityTargetCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    FactionsType factionsType = FactionsType::Friendly;
    float distance = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Each target lies within `radius` of the caster. The clip fails an empty list.
struct RadiusCondition : PerTargetCondition<RadiusCondition> {
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    float radius = 0;
    bool isReverse = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target);
  static bool ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The nearest player lies within `RadiusNearPlayer` of the caster.
struct RadiusNearPlayerCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    float RadiusNearPlayer = 0;
    bool isReverse = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
