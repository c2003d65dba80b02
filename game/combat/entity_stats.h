#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace engine::reflect {
class Registry;
}

namespace game {

/// The 42 stats, in declaration order; this one list yields the struct, the field table that every
/// stat walk uses (sums, percentages, copies, sync by name) and the reflected fields. Adding a stat
/// is adding one line here. Flag stats count as set when above 0.
#define GAME_ENTITY_STATS_FIELDS(X)                                                                 \
  X(attack) X(defense) X(moveSpeed) X(attackSpeed) X(maxHp) X(healing) X(healingPercent) X(maxShield) \
  X(maxTempHp) X(criticalRate) X(criticalDamage) X(procCoefficient) X(actionSpeed) X(extraJump)       \
  X(maxAmmo) X(ammoTime) X(stackSecondary) X(stackUtility) X(stackSpecial)                            \
  X(secondaryCooldownReduction) X(utilityCooldownReduction) X(specialCooldownReduction)               \
  X(invincible) X(invincibleRate) X(resistances) X(resistancesPercent) X(crystalVeskel)               \
  X(brisoltMedal) X(rocketDamage) X(dravina) X(excessRecover) X(shieldTimer) X(noMove) X(noGravity)   \
  X(noFire) X(noSkill) X(noWeapon) X(noCallback) X(value) X(cost) X(isBoss) X(isElite)

/// A flat block of stats (all 32-bit floats, default 0). A plain value: assignment is its copy.
struct EntityStats {
#define GAME_STATS_MEMBER(name) float name = 0;
  GAME_ENTITY_STATS_FIELDS(GAME_STATS_MEMBER)
#undef GAME_STATS_MEMBER
};

/// One marked stat field: its name (also its key on the wire and in data) and its member.
struct StatsField {
  std::string_view name;
  float EntityStats::*member;

  float Get(const EntityStats& s) const { return s.*member; }
  void Set(EntityStats& s, float v) const { s.*member = v; }
};

/// The name of the marker that every stat field carries in the reflection registry.
inline constexpr std::string_view kStatsFieldMark = "StatsField";

inline constexpr std::array kStatsFields = {
#define GAME_STATS_ENTRY(name) StatsField{#name, &EntityStats::name},
    GAME_ENTITY_STATS_FIELDS(GAME_STATS_ENTRY)
#undef GAME_STATS_ENTRY
};
static_assert(kStatsFields.size() == 42);
static_assert(sizeof(EntityStats) == kStatsFields.size() * sizeof(float), "EntityStats holds only its stats");

/// The marked fields in declaration order.
constexpr const std::array<StatsField, 42>& GetStatsFields() { return kStatsFields; }

/// The field of that name, or null. O(42).
const StatsField* FindStatsField(std::string_view name);

/// into.f = block.f + into.f for every stat.
void AddStats(EntityStats& into, const EntityStats& block);
/// into.f = (percent.f / 100) x reference.f + into.f for every stat.
void AddPercentStats(EntityStats& into, const EntityStats& percent, const EntityStats& reference);
/// A block whose every stat is block.f x factor.
EntityStats ScaleStats(const EntityStats& block, float factor);

/// Overwrites every stat that `values` names; a missing key keeps the old value and a value that
/// is not finite is skipped. Keys that name no stat are ignored. Returns the number skipped.
int SyncStatsByName(EntityStats& stats, const std::map<std::string, float, std::less<>>& values);

/// Registers `EntityStats` with each field marked "StatsField", in declaration order.
void RegisterEntityStats(engine::reflect::Registry& registry);

}  // namespace game
