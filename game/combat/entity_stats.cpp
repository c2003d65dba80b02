#include "game/combat/entity_stats.h"

#include <cmath>

#include "engine/reflect/registry.h"

namespace game {

const StatsField* FindStatsField(std::string_view name) {
  for (const StatsField& f : kStatsFields)
    if (f.name == name) return &f;
  return nullptr;
}

void AddStats(EntityStats& into, const EntityStats& block) {
  for (const StatsField& f : kStatsFields) into.*f.member = block.*f.member + into.*f.member;
}

void AddPercentStats(EntityStats& into, const EntityStats& percent, const EntityStats& reference) {
  for (const StatsField& f : kStatsFields)
    into.*f.member = (percent.*f.member / 100.0f) * reference.*f.member + into.*f.member;
}

EntityStats ScaleStats(const EntityStats& block, float factor) {
  EntityStats out;
  for (const StatsField& f : kStatsFields) out.*f.member = block.*f.member * factor;
  return out;
}

int SyncStatsByName(EntityStats& stats, const std::map<std::string, float, std::less<>>& values) {
  int skipped = 0;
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
