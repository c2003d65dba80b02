#pragma once
#include <functional>
#include <map>
#include <string>

#include "game/combat/current_stats.h"
#include "game/combat/entity_stats.h"

namespace game {

/// Modifier blocks by modifier key. Sorted, so every client sums them in the same order.
using StatsBlocks = std::map<std::string, EntityStats, std::less<>>;

/// The stat layers of one entity. After `Recompute`, field by field:
/// totalStats = baseStats + levelStats x (level - 1) + sum(modifiedStats);
/// entityStats = totalStats + sum over p in modifiedPercentStats of p / 100 x totalStats.
struct GroupStats {
  CurrentStats currentStats;
  EntityStats entityStats;  ///< the final block; every reader uses this one
  EntityStats totalStats;
  EntityStats baseStats;
  EntityStats levelStats;  ///< gain per level above 1
  StatsBlocks modifiedStats;
  StatsBlocks modifiedPercentStats;

  /// The block sum: without a reference result.f = block.f + result.f, with one
  /// result.f = (block.f / 100) x reference.f + result.f, over the blocks in map order.
  static EntityStats MergeEntityStats(const StatsBlocks& blocks, const EntityStats* reference = nullptr);
  /// levelStats x (level - 1).
  EntityStats GetLevelStats(int level) const;
  /// totalStats from the base, level and flat modifier blocks.
  void TotalStatsCheck(int level);
  /// entityStats from totalStats and the percent modifier blocks.
  void EntityStatsCheck();
  /// One physics step of clamping and decay (50 steps a second): hp, shield, temporary health
  /// (decays by maxHp/10/50 above its cap, else maxHp/20/50), ammo, money, and moveSpeed of the
  /// final block to [0, 500].
  void CurrentStatsCheck();
};

/// Money never exceeds this.
inline constexpr float kMaxMoney = 9999999.0f;

}  // namespace game
