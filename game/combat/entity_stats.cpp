/*
 * Does the arithmetic, name lookup and reflection of the stat block. Everything here is driven by
 * the one field list, through the macro for the sums and through the table of member pointers for
 * access by name, so a new stat needs no change in these functions.
 */
#include "game/combat/entity_stats.h"

#include <cmath>

#include "engine/reflect/registry.h"

namespace game {

const StatsField* FindStatsField(std::string_view name) {
  for (const StatsField& f : kStatsFields)
    if (f.name == name) return &f;
  return nullptr;
}

// The arithmetic expands the field list into straight-line code, which the compiler vectorizes;
// a walk through member pointers would not be.
void AddStats(EntityStats& into, const EntityStats& block) {
#define GAME_STATS_ADD(name) into.name = block.name + into.name;
  GAME_ENTITY_STATS_FIELDS(GAME_STATS_ADD)
#undef GAME_STATS_ADD
}

// With percent 20, reference 150 and into 10, the result is 0.2 x 150 + 10 = 40. Each stat reads
// only its own inputs, so into and reference may be the same block.
void AddPercentStats(EntityStats& into, const EntityStats& percent, const EntityStats& reference) {
#define GAME_STATS_ADD_PERCENT(name) into.name = (percent.name / 100.0f) * reference.name + into.name;
  GAME_ENTITY_STATS_FIELDS(GAME_STATS_ADD_PERCENT)
#undef GAME_STATS_ADD_PERCENT
}

// Flag stats are scaled too: a flag of 1 times 0.5 still counts as set, while a factor of 0 clears
// it.
EntityStats ScaleStats(const EntityStats& block, float factor) {
  EntityStats out;
#define GAME_STATS_SCALE(name) out.name = block.name * factor;
  GAME_ENTITY_STATS_FIELDS(GAME_STATS_SCALE)
#undef GAME_STATS_SCALE
  return out;
}

int SyncStatsByName(EntityStats& stats, const std::map<std::string, float, std::less<>>& values) {
  int skipped = 0;
  // Walks the table rather than the map, so an unknown key is never looked at or counted.
  for (const StatsField& f : kStatsFields) {
    auto it = values.find(f.name);
    if (it == values.end()) continue;
    if (!std::isfinite(it->second)) {
      ++skipped;
      continue;
    }
    stats.*f.member = it->second;
  }
  return skipped;
}

void RegisterEntityStats(engine::reflect::Registry& registry) {
  auto record = registry.Record<EntityStats>("EntityStats", "game.EntityStats");
  for (const StatsField& f : kStatsFields) record.Field(std::string(f.name), f.member, {{std::string(kStatsFieldMark)}});
}

}  // namespace game
