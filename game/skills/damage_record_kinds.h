#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "game/combat/damage_cause.h"
#include "game/combat/damage_info.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// Writes the damage record the damage clip deals: one for the caster or the first target, or
/// one per entity that stacked the context's buff.
struct SetDamageInfoSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  enum class DamageCreateType : std::int32_t { Custom = 0, Creator = 1 };
  enum class DamageStatsType : std::int32_t { Creator = 0, BuffStack = 1, Track = 2 };
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    DamageCreateType damageCreateType = DamageCreateType::Custom;
    DamageCause damageCause = DamageCause::Entity;
    DamageStatsType damageStatsType = DamageStatsType::Creator;
    std::string damageRatio = "1";
    float procCoefficient = 1;
    float damage = 0;
    float criticalRate = 0;
    float criticalDamage = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  /// The record made for one source entity; none for a missing source, or (one log line) for a
  /// `Creator` record from a source without an Entity.
  static std::optional<DamageInfo> GetUIDamageInfo(const Settings& s, const engine::GameObject* creator);
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Heals each target by three expressions read against it and the context's buff.
struct SetRecoveryInfoSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool hasRecoveryInfo = false;
    std::string hpRecovery = "0";
    std::string shieldRecovery = "0";
    std::string tempHpRecovery = "0";
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

/// Registers the record enums (and the hit causes, when nothing has yet).
void RegisterDamageRecordKindEnums(engine::reflect::Registry& registry);

}  // namespace game
