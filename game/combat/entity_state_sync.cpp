/*
 * Builds the owner's state messages as differences and applies them on the copies. The owner calls
 * Build first, which settles whether the message is full; BuildName and BuildBuffs rely on that
 * result, and Sends decides last, once the buff keys are in the stats map. last_, lastName_ and
 * lastBuffs_ remember the values of the previous build, so only differences go out. A copy passes
 * each message to NeedsFull and uses the static Apply and ApplyBuffs. Both sides share the
 * numbering from Fields, so its order is part of the message format.
 */
#include "game/combat/entity_state_sync.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity.h"
#include "game/combat/factions_type.h"
#include "game/combat/sync_buff_info.h"

namespace game {

namespace {

// One numbered field: where its value lives on the entity or its outline.
struct SyncField {
  // The kind decides which of the pointers below is set; Outline and Faction use none of them.
  enum class Kind { Current, Outline, Color, Faction, Stat } kind;
  std::string_view name;
  float CurrentStats::*current = nullptr;
  float engine::Color::*color = nullptr;
  float EntityStats::*stat = nullptr;
  std::string key;
};

const std::vector<SyncField>& Fields() {
  // Made once: the numbering is fixed by this build's field lists.
  static const std::vector<SyncField> kFields = [] {
    using K = SyncField::Kind;
    std::vector<SyncField> f = {
        {K::Current, "hp", &CurrentStats::hp},
        {K::Current, "shield", &CurrentStats::shield},
        {K::Current, "tempHp", &CurrentStats::tempHp},
        {K::Current, "money", &CurrentStats::money},
        {K::Outline, "outline"},
        {K::Color, "colorR", nullptr, &engine::Color::r},
        {K::Color, "colorG", nullptr, &engine::Color::g},
        {K::Color, "colorB", nullptr, &engine::Color::b},
        {K::Color, "colorA", nullptr, &engine::Color::a},
        {K::Faction, "FactionsType"},
    };
    for (const StatsField& s : GetStatsFields()) f.push_back({K::Stat, s.name, nullptr, nullptr, s.member});
    // The key is the position in the list: the ten fields above take 0 to 9, so attack is "10" and
    // isElite, the last of the 42 stats, is "51". Inserting or reordering a field shifts the keys
    // after it, and peers with different lists would misread each other.
    for (std::size_t i = 0; i < f.size(); ++i) f[i].key = std::to_string(i);
    return f;
  }();
  return kFields;
}

// The field's value on the entity, or false when the entity has no such part.
bool Read(const SyncField& f, const Entity& entity, const EffectSpriteOutline* outline, float& out) {
  switch (f.kind) {
    case SyncField::Kind::Current: out = entity.groupStats.currentStats.*f.current; return true;
    case SyncField::Kind::Outline:
      if (outline) out = outline->outline ? 1.0f : 0.0f;
      return outline != nullptr;
    case SyncField::Kind::Color:
      if (outline) out = outline->color.*f.color;
      return outline != nullptr;
    case SyncField::Kind::Faction: out = FactionToSync(entity.factionsType); return true;
    case SyncField::Kind::Stat: out = entity.groupStats.entityStats.*f.stat; return true;
  }
  return false;
}

bool Write(const SyncField& f, Entity& entity, EffectSpriteOutline* outline, float v) {
  switch (f.kind) {
    case SyncField::Kind::Current: entity.groupStats.currentStats.*f.current = v; return true;
    case SyncField::Kind::Outline:
      if (outline) outline->outline = v > 0;
      return outline != nullptr;
    case SyncField::Kind::Color:
      if (outline) outline->color.*f.color = v;
      return outline != nullptr;
    // Uses the setter because a direct write to the field would leave the entity registry's lists
    // behind until its next catch-up.
    case SyncField::Kind::Faction: entity.SetFactionsType(FactionFromSync(v)); return true;
    case SyncField::Kind::Stat: entity.groupStats.entityStats.*f.stat = v; return true;
  }
  return false;
}

// A finite float from the map, or null.
const float* FiniteFloat(const engine::net::ValueMap& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return nullptr;
  const float* f = it->second.TryGet<float>();
  return f && std::isfinite(*f) ? f : nullptr;
}

}  // namespace

std::string_view EntityStateSync::FieldKey(std::string_view name) {
  for (const SyncField& f : Fields())
    if (f.name == name) return f.key;
  return {};
}

// Compares member numbers, not just the count: going from 1, 2 to 1, 3 keeps the size but reports
// a join. Going from 1, 2 to 1 only refreshes the list and returns false, as nobody new needs a
// full message.
bool EntityStateSync::MemberJoined() {
  const auto* service = engine::net::NetworkService::Current();
  if (!service) return false;
  const auto& players = service->client().players();
  bool joined = false;
  for (const auto& p : players)
    if (std::find(members_.begin(), members_.end(), p.number) == members_.end()) joined = true;
  if (joined || players.size() != members_.size()) {
    members_.clear();
    for (const auto& p : players) members_.push_back(p.number);
  }
  return joined;
}

void EntityStateSync::Build(const Entity& entity, engine::net::ValueMap& stats) {
  stats.clear();
  // The member check runs on every message, so that the list stays current.
  const bool joined = MemberJoined();
  const bool full = joined || fullOwed_;
  fullOwed_ = false;
  lastFull_ = full;
  const std::vector<SyncField>& fields = Fields();
  last_.resize(fields.size(), std::nanf(""));
  const auto* outline = entity.gameObject().TryGet<EffectSpriteOutline>();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    float v = 0;
    // A field the entity lacks leaves its remembered value untouched, so an outline first added
    // later still differs from NaN and goes out.
    if (!Read(fields[i], entity, outline, v)) continue;
    // NaN never equals itself: a field seen for the first time goes out.
    if (full || v != last_[i]) stats.emplace(fields[i].key, v);
    last_[i] = v;
  }
  // The marker's value carries no meaning but must be a finite float, since Apply counts anything
  // else as skipped.
  if (full) stats.emplace(std::string(kFullKey), 1.0f);
}

// askedAt_ starts one interval in the past, so a first change heard at time 0 asks at once; one at
// 0.5 stays quiet and one at 1.0 asks again. After a full message complete_ stays set and the
// asking ends.
bool EntityStateSync::NeedsFull(const engine::net::ValueMap& stats, double now) {
  if (stats.contains(kFullKey)) complete_ = true;
  if (complete_ || now - askedAt_ < kAskInterval) return false;
  askedAt_ = now;
  return true;
}

engine::net::Value EntityStateSync::BuildName(const std::string& name) {
  if (!lastFull_ && name == lastName_) return {};
  lastName_ = name;
  return engine::net::Value(name);
}

void EntityStateSync::BuildBuffs(const engine::net::ValueMap& now, engine::net::ValueMap& stats,
                                 engine::net::ValueMap& buffs) {
  buffs.clear();
  if (!lastFull_ && now == lastBuffs_) return;
  if (!lastFull_) {
    for (const auto& [key, value] : now) {
      auto it = lastBuffs_.find(key);
      if (it == lastBuffs_.end() || it->second != value) buffs.emplace(key, value);
    }
  }
  if (lastFull_) {
    buffs = now;
  } else if (buffs.size() * 2 > now.size()) {
    // Compares twice the changed count with the length: with 5 entries, 3 changes (6 > 5) send the
    // whole map, while 2 changes (4) send only those positions.
    buffs = now;
    stats.emplace(std::string(kBuffsWholeKey), 1.0f);
  } else {
    // The length also carries removals: a list cut from 5 to 3 entries with no other change sends
    // no buffs, just the length 3, and an emptied list sends 0.
    stats.emplace(std::string(kBuffsChangedKey), static_cast<float>(now.size()));
  }
  lastBuffs_ = now;
}

// Must run after BuildBuffs: a list that only shrank leaves the buffs empty, but its length key
// makes stats non-empty, so the message still goes. Holding a message back loses nothing, since it
// had no difference to report.
bool EntityStateSync::Sends(const engine::net::ValueMap& stats, const engine::net::ValueMap& buffs,
                            const engine::net::Value& name, double now) {
  if (stats.empty() && buffs.empty() && name.IsNull() && now - sentAt_ < kQuietInterval) return false;
  sentAt_ = now;
  return true;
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
  // Positions count from 0, so a length of 3 keeps 0, 1 and 2. A negative length was raised to 0
  // and removes every entry that has a position; keys without one stay.
  std::erase_if(copy, [keep](const auto& entry) {
    const auto position = SyncBuffInfo::Position(entry.first);
    return position && static_cast<double>(*position) >= keep;
  });
}

int EntityStateSync::ApplyBuffs(BuffHandler& handler, const engine::net::ValueMap& stats,
                                const engine::net::ValueMap& buffs) {
  if (KeepsBuffs(stats)) return 0;
  // Changed positions need the copy's current list as their base, while a whole list replaces
  // everything and can start from an empty map.
  engine::net::ValueMap list = FiniteFloat(stats, kBuffsChangedKey) ? SyncBuffInfo::BuildBuffMap(handler) : engine::net::ValueMap{};
  TakeBuffs(list, stats, buffs);
  return SyncBuffInfo::ApplyBuffMap(handler, list);
}

bool EntityStateSync::KeepsBuffs(const engine::net::ValueMap& stats) {
  return !stats.contains(kFullKey) && !stats.contains(kBuffsWholeKey) && !stats.contains(kBuffsChangedKey);
}

int EntityStateSync::Apply(Entity& entity, const engine::net::ValueMap& stats) {
  const std::vector<SyncField>& fields = Fields();
  auto* outline = entity.gameObject().TryGet<EffectSpriteOutline>();
  int skipped = 0;
  for (const auto& [key, value] : stats) {
    const float* v = value.TryGet<float>();
    if (!v || !std::isfinite(*v)) {
      ++skipped;
      continue;
    }
    // The marker keys are not field numbers; without this line they would be counted as skipped.
    if (key == kBuffsWholeKey || key == kBuffsChangedKey || key == kFullKey) continue;
    const auto number = SyncBuffInfo::Position(key);
    // The range check comes before the index, because the number is a peer's. An outline or colour
    // entry for an entity without an outline also counts as skipped.
    if (!number || *number >= fields.size() || !Write(fields[*number], entity, outline, *v)) ++skipped;
  }
  return skipped;
}

}  // namespace game
