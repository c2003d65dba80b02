#include "game/combat/entity_state_sync.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/sync_buff_info.h"

namespace game {

namespace {

struct CurrentField {
  std::string_view key;
  float CurrentStats::*member;
};
constexpr CurrentField kCurrentFields[] = {
    {"hp", &CurrentStats::hp}, {"shield", &CurrentStats::shield}, {"tempHp", &CurrentStats::tempHp}, {"money", &CurrentStats::money}};
constexpr std::string_view kFactionKey = "FactionsType";
constexpr std::string_view kOutlineKey = "outline";
struct ColorField {
  std::string_view key;
  float engine::Color::*member;
};
constexpr ColorField kColorFields[] = {
    {"colorR", &engine::Color::r}, {"colorG", &engine::Color::g}, {"colorB", &engine::Color::b}, {"colorA", &engine::Color::a}};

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
  lastFull_ = full;
  const CurrentStats& c = entity.groupStats.currentStats;
  for (const CurrentField& f : kCurrentFields)
    if (full || c.*f.member != lastCurrent_.*f.member) stats.emplace(std::string(f.key), c.*f.member);
  if (const auto* outline = entity.gameObject().TryGet<EffectSpriteOutline>()) {
    if (full || outline->outline != lastOutline_) stats.emplace(std::string(kOutlineKey), outline->outline ? 1.0f : 0.0f);
    for (const ColorField& f : kColorFields)
      if (full || outline->color.*f.member != lastColor_.*f.member) stats.emplace(std::string(f.key), outline->color.*f.member);
    lastOutline_ = outline->outline;
    lastColor_ = outline->color;
  }
  if (full || entity.factionsType != lastFaction_) stats.emplace(std::string(kFactionKey), FactionToSync(entity.factionsType));
  const EntityStats& m = entity.groupStats.entityStats;
  for (const StatsField& f : GetStatsFields())
    if (full || f.Get(m) != f.Get(lastStats_)) stats.emplace(std::string(f.name), f.Get(m));
  lastCurrent_ = c;
  lastStats_ = m;
  lastFaction_ = entity.factionsType;
}

void EntityStateSync::BuildBuffs(const engine::net::ValueMap& now, engine::net::ValueMap& stats,
                                 engine::net::ValueMap& buffs) {
  buffs.clear();
  if (!lastFull_ && now == lastBuffs_) {
    stats.emplace(std::string(kBuffsKeptKey), 1.0f);
    return;
  }
  if (!lastFull_) {
    for (const auto& [key, value] : now) {
      auto it = lastBuffs_.find(key);
      if (it == lastBuffs_.end() || it->second != value) buffs.emplace(key, value);
    }
  }
  if (lastFull_ || buffs.size() * 2 > now.size()) {
    buffs = now;
  } else {
    stats.emplace(std::string(kBuffsChangedKey), static_cast<float>(now.size()));
  }
  lastBuffs_ = now;
}

void EntityStateSync::TakeBuffs(engine::net::ValueMap& copy, const engine::net::ValueMap& stats,
                                const engine::net::ValueMap& buffs) {
  if (KeepsBuffs(stats)) return;
  const float* length = FiniteFloat(stats, kBuffsChangedKey);
  if (length == nullptr) {
    copy = buffs;
    return;
  }
  for (const auto& [key, value] : buffs) copy[key] = value;
  // Only removes: a peer's length never makes entries.
  const double keep = std::max(0.0, static_cast<double>(*length));
  std::erase_if(copy, [keep](const auto& entry) {
    const auto position = SyncBuffInfo::Position(entry.first);
    return position && static_cast<double>(*position) >= keep;
  });
}

int EntityStateSync::ApplyBuffs(BuffHandler& handler, const engine::net::ValueMap& stats,
                                const engine::net::ValueMap& buffs) {
  if (KeepsBuffs(stats)) return 0;
  engine::net::ValueMap list = FiniteFloat(stats, kBuffsChangedKey) ? SyncBuffInfo::BuildBuffMap(handler) : engine::net::ValueMap{};
  TakeBuffs(list, stats, buffs);
  return SyncBuffInfo::ApplyBuffMap(handler, list);
}

bool EntityStateSync::KeepsBuffs(const engine::net::ValueMap& stats) {
  const float* v = FiniteFloat(stats, kBuffsKeptKey);
  return v && *v > 0;
}

int EntityStateSync::Apply(Entity& entity, const engine::net::ValueMap& stats) {
  int applied = (FiniteFloat(stats, kBuffsKeptKey) ? 1 : 0) + (FiniteFloat(stats, kBuffsChangedKey) ? 1 : 0);
  CurrentStats& c = entity.groupStats.currentStats;
  for (const CurrentField& f : kCurrentFields) {
    if (const float* v = FiniteFloat(stats, f.key)) {
      c.*f.member = *v;
      ++applied;
    }
  }
  if (auto* outline = entity.gameObject().TryGet<EffectSpriteOutline>()) {
    if (const float* v = FiniteFloat(stats, kOutlineKey)) {
      outline->outline = *v > 0;
      ++applied;
    }
    for (const ColorField& f : kColorFields) {
      if (const float* v = FiniteFloat(stats, f.key)) {
        outline->color.*f.member = *v;
        ++applied;
      }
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
