#include "game/combat/entity_state_sync.h"

#include <cmath>
#include <string_view>

#include "game/combat/entity.h"

namespace game {

namespace {

struct CurrentField {
  std::string_view key;
  float CurrentStats::*member;
};
constexpr CurrentField kCurrentFields[] = {
    {"hp", &CurrentStats::hp}, {"shield", &CurrentStats::shield}, {"tempHp", &CurrentStats::tempHp}, {"money", &CurrentStats::money}};
constexpr std::string_view kFactionKey = "FactionsType";

// A finite float from the map, or null.
const float* FiniteFloat(const engine::net::ValueMap& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return nullptr;
  const float* f = it->second.TryGet<float>();
  return f && std::isfinite(*f) ? f : nullptr;
}

}  // namespace

void EntityStateSync::Build(const Entity& entity, engine::net::ValueMap& stats) {
  stats.clear();
  const bool full = count_ % kFullEvery == 0;
  ++count_;
  const CurrentStats& c = entity.groupStats.currentStats;
  for (const CurrentField& f : kCurrentFields)
    if (full || c.*f.member != lastCurrent_.*f.member) stats.emplace(std::string(f.key), c.*f.member);
  if (full || entity.factionsType != lastFaction_) stats.emplace(std::string(kFactionKey), FactionToSync(entity.factionsType));
  const EntityStats& m = entity.groupStats.entityStats;
  for (const StatsField& f : GetStatsFields())
    if (full || f.Get(m) != f.Get(lastStats_)) stats.emplace(std::string(f.name), f.Get(m));
  lastCurrent_ = c;
  lastStats_ = m;
  lastFaction_ = entity.factionsType;
}

int EntityStateSync::Apply(Entity& entity, const engine::net::ValueMap& stats) {
  int applied = 0;
  CurrentStats& c = entity.groupStats.currentStats;
  for (const CurrentField& f : kCurrentFields) {
    if (const float* v = FiniteFloat(stats, f.key)) {
      c.*f.member = *v;
      ++applied;
    }
  }
  if (const float* v = FiniteFloat(stats, kFactionKey)) {
    entity.factionsType = FactionFromSync(*v);
    ++applied;
  }
  for (const StatsField& f : GetStatsFields()) {
    if (const float* v = FiniteFloat(stats, f.name)) {
      f.Set(entity.groupStats.entityStats, *v);
      ++applied;
    }
  }
  return static_cast<int>(stats.size()) - applied;
}

}  // namespace game
