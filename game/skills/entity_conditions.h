#pragma once
// The conditions that test the state of entities: ammunition, chance, combat, the hit that
// fired the skill, buffs, bullet tags, the ground and compared values.
#include <cstdint>
#include <string>

#include "engine/reflect/registry.h"
#include "game/combat/damage_cause.h"
#include "game/skills/condition_family.h"

namespace game {

/// Player characters only: enough ammo is spent, too little starts a reload. The clip also
/// empties a short magazine; the module leaves it and spends only once the cast is granted.
struct AmmoCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    float hasAmmo = 0;
    float takeAmmo = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static void Commit(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Each target rolls in [0, 100] against the expression's percentage, scaled by the hit's proc
/// coefficient with `isProc` (1 when the skill was not fired by a hit).
struct ChanceCondition : PerTargetCondition<ChanceCondition> {
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    std::string expression;
    bool isProc = true;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target);
};

/// Out of combat for at least `combatTime` seconds.
struct CombatCondition : PerTargetCondition<CombatCondition> {
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    float combatTime = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target);
};

/// The hit that fired the skill: of the cause, or big enough. Fails without a hit.
struct DamageCauseCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    DamageCause damageCause = DamageCause::None;
    float damageMultiple = 0;
    float damageValue = 0;  ///< the module's only
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// A buff held with enough stacks (`isExist`) or not held. The clip logs the stacks it finds
/// and ends at the first passing target; the module reads the first target.
struct HasBuffCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    std::string buffID;
    bool isExist = false;
    std::int32_t minStack = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// As HasBuff without the log line, the stacks needed growing by half per further player.
struct HasStatueBuffCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  using Settings = HasBuffCondition::Settings;
  static bool ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// The first target's buffs carry `tag` at least `minIndex` times.
struct HasBuffTagCondition : FirstTargetCondition<HasBuffTagCondition> {
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    std::string tag;
    std::int32_t minIndex = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target);
};

/// The first target is a bullet whose data carries `tag`.
struct HasBulletTagCondition : FirstTargetCondition<HasBulletTagCondition> {
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    std::string tag;
    bool isReverse = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target);
};

/// Instant lists only: a player target on the ground (or, reversed, in the air).
struct IsGroundCondition {
  static constexpr SkillFamily kFamily = SkillFamily::Condition;
  using Settings = ReverseConditionSettings;
  static bool Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// `valueA` > `valueB`, both evaluated for the target.
struct IsValueGreaterValueCondition : PerTargetCondition<IsValueGreaterValueCondition> {
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    SkillConditionType skillConditionType = SkillConditionType::Cancel;
    std::string valueA;
    std::string valueB;
    bool isReverse = false;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static bool Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target);
};

}  // namespace game
