/*
 * Builds an entity's final stats in layers and keeps its current values inside them.
 * TotalStatsCheck has to run before EntityStatsCheck, which starts from its total, and
 * CurrentStatsCheck clamps against the final block.
 */
#include "game/combat/group_stats.h"

#include <algorithm>

namespace game {

namespace {

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

EntityStats GroupStats::MergeEntityStats(const StatsBlocks& blocks, const EntityStats* reference) {
  EntityStats result;
  for (const auto& [key, block] : blocks) {
    // Each percent block is taken of the same reference, so percentages add up and do not
    // compound: 10 and 20 percent of 200 give 20 + 40 = 60.
    if (reference) AddPercentStats(result, block, *reference);
    else AddStats(result, block);
  }
  return result;
}

EntityStats GroupStats::GetLevelStats(int level) const { return ScaleStats(levelStats, static_cast<float>(level - 1)); }

void GroupStats::TotalStatsCheck(int level) {
  EntityStats total;
  AddStats(total, baseStats);
  AddStats(total, GetLevelStats(level));
  AddStats(total, MergeEntityStats(modifiedStats));
  totalStats = total;
}

void GroupStats::EntityStatsCheck() {
  EntityStats final = totalStats;
  if (!modifiedPercentStats.empty()) AddStats(final, MergeEntityStats(modifiedPercentStats, &totalStats));
  entityStats = final;
}

void GroupStats::CurrentStatsCheck() {
  const EntityStats& m = entityStats;
  CurrentStats& c = currentStats;
  // Clamp bounds are kept ordered so a negative maximum from modifiers clamps to 0, not past it.
  c.hp = Clamp(c.hp, 0, std::max(0.0f, m.maxHp));
  c.shield = Clamp(c.shield, 0, std::max(0.0f, m.maxShield));
  // With maxHp 1000 and maxTempHp 50 the cap is 500: tempHp loses 2 a step above it and 1 a step
  // at or below it.
  const float cap = m.maxHp * (m.maxTempHp / 100.0f);
  c.tempHp -= c.tempHp > cap ? m.maxHp / 10.0f / 50.0f : m.maxHp / 20.0f / 50.0f;
  c.tempHp = Clamp(c.tempHp, 0, std::max(0.0f, m.maxHp + cap));
  c.ammo = Clamp(c.ammo, 0, std::max(0.0f, m.maxAmmo));
  c.money = Clamp(c.money, 0, kMaxMoney);
  entityStats.moveSpeed = Clamp(entityStats.moveSpeed, 0, 500);
}

}  // namespace game
