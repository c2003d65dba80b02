/*
 * Adds timed or permanent stat modifiers to an entity by writing keyed stat blocks into its two
 * modifier maps, and takes the blocks out again when time runs out. Local and remote requests meet
 * in `AddModifiedStats`, which evaluates the duration, then the blocks, and lists the modifier
 * only once its blocks are written. `FixedUpdate` counts down on the owning client only. Removed
 * map nodes are kept in `spareBlocks_` and reused by later additions, which saves allocations when
 * modifiers come and go often.
 */
#include "game/combat/modified_stats_handler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/utf8_cut.h"
#include "engine/core/world.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/placeholder_type.h"

namespace game {

namespace {

// A peer's text as a log line shows it: long enough to tell, and cut on a character boundary.
std::string Shown(std::string text) {
  // The text is taken by value, so the cut never reaches the caller's string.
  engine::CutUtf8(text, 64);
  return text;
}

// The entity object of a peer's target id, or null with a log line naming the call.
engine::GameObject* Target(std::string_view call, const std::string& id) {
  engine::GameObject* o = Entity::FindEntityObject(id).Get();
  if (!o) engine::LogInfo("[Modifier] {}: no entity has the target id \"{}\"", call, Shown(id));
  return o;
}

}  // namespace

void ModifiedStatsHandler::RemoteCalls(engine::net::RemoteCallTable<ModifiedStatsHandler>& calls) {
  // These strings are the names a sender passes to `RPC`, as `ModifiedStatsData::Apply` does, so
  // both sides must agree on them.
  calls.Add("SyncAddModifiedStats", &ModifiedStatsHandler::SyncAddModifiedStats)
      .Add("SyncCreateModifiedStats", &ModifiedStatsHandler::SyncCreateModifiedStats);
}

// An object without an `Entity` counts as not owned, and its modifiers do not count down.
bool ModifiedStatsHandler::IsMine() const {
  const auto* entity = gameObject().TryGet<Entity>();
  return entity && entity->IsMine();
}

// NaN or an infinity never counts down below 0, so the modifier would stay for good without
// being `isForever`; a peer's duration text could ask for that too.
std::optional<float> ModifiedStatsHandler::Duration(const ModifiedStatsData& data) const {
  // The expression is evaluated with this object's entity as it is now, so a duration that depends
  // on stats is fixed at the moment of adding.
  const PlaceholderType context(gameObject().TryGet<Entity>());
  const auto duration = PlaceholderManager::Expression(data.duration, &context);
  if (duration && !std::isfinite(*duration)) {
    engine::LogError("[Modifier] {}: the duration is not a finite number", data.id);
    return std::nullopt;
  }
  return duration;
}

void ModifiedStatsHandler::AddModifiedStats(ModifiedStatsInfo info) {
  if (!info.statsData) return;
  // Evaluated before anything is written, so a bad duration leaves both the maps and the list
  // unchanged.
  const auto duration = Duration(*info.statsData);
  if (!duration) {
    engine::LogWarning("[Modifier] {} on {}: the duration does not evaluate, not added", info.statsData->id,
                       gameObject().Path());
    return;
  }
  // A modifier with a known id is refreshed, not stacked. Its stored record and buff id are used
  // to write the blocks again, and the timer restarts: with 2 of 5 seconds left, adding it again
  // gives 5, not 7.
  if (ModifiedStatsInfo* existing = FindModifiedStats(info.statsData->id)) {
    AddEntityStats(*existing);
    existing->durationTimer = *duration;
    return;
  }
  if (!AddEntityStats(info)) return;
  info.durationTimer = *duration;
  statsList.push_back(std::move(info));
}

// The pointer leads into `statsList`, so it must not be kept across an addition or a removal.
ModifiedStatsInfo* ModifiedStatsHandler::FindModifiedStats(std::string_view id) {
  for (auto& m : statsList)
    if (m.statsData && m.statsData->id == id) return &m;
  return nullptr;
}

void ModifiedStatsHandler::RemoveModifiedStats(const ModifiedStatsInfo* info) {
  if (!info) return;
  // Compares addresses, so `info` has to point at the element in the list; a pointer to an equal
  // copy removes nothing.
  auto it = std::find_if(statsList.begin(), statsList.end(), [info](const ModifiedStatsInfo& m) { return &m == info; });
  if (it == statsList.end()) return;
  // The blocks go first, because erasing the element would destroy the record that names their
  // keys.
  RemoveEntityStats(*it);
  statsList.erase(it);
}

bool ModifiedStatsHandler::AddEntityStats(const ModifiedStatsInfo& info) {
  engine::GameObject* target = info.target.Get();
  Entity* entity = target ? target->TryGet<Entity>() : nullptr;
  if (!entity || !info.statsData) return false;
  // The buff and the expression context come from this object, while the blocks are written to the
  // entity of `info.target`.
  const BuffHandler* buffs = gameObject().TryGet<BuffHandler>();
  const BuffInfo* buff = buffs && !info.buffInfo.empty() ? buffs->FindBuff(info.buffInfo) : nullptr;
  const PlaceholderType context(gameObject().TryGet<Entity>(), buff);
  // Every block is made before any is written, so a failing expression leaves the maps as they were.
  std::vector<EntityStats>& blocks = blocks_;
  // A reused member buffer: clearing it keeps its capacity for the next call.
  blocks.clear();
  for (const ModifiedStats& e : info.statsData->modifiedStats) {
    EntityStats block = e.entityStats;
    if (!e.expression.empty()) {
      const auto v = PlaceholderManager::Expression(e.expression, &context);
      if (!v) {
        engine::LogWarning("[Modifier] {} on {}: entry {} does not evaluate, nothing written", info.statsData->id,
                           gameObject().Path(), e.key);
        return false;
      }
      // A field above 0 only marks a stat to set. With a result of 12, fields of 1, 0 and -3
      // become 12, 0 and 0.
      for (const StatsField& f : GetStatsFields()) f.Set(block, f.Get(block) > 0 ? *v : 0.0f);
    }
    blocks.push_back(block);
  }
  GroupStats& g = entity->groupStats;
  // Block `i` belongs to entry `i`, as the first loop pushed one block per entry. If two entries
  // share a key and a type, the later one stays.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const ModifiedStats& e = info.statsData->modifiedStats[i];
    StatsBlocks& map = e.statsType == ModifiedStatsType::Percent ? g.modifiedPercentStats : g.modifiedStats;
    if (auto it = map.find(e.key); it != map.end()) {
      it->second = blocks[i];
    } else if (!spareBlocks_.empty()) {
      // A map node taken out earlier can be given a new key and put back without allocating. The
      // key is changed while the node is outside the map, since a key inside it is constant.
      StatsBlocks::node_type node = std::move(spareBlocks_.back());
      spareBlocks_.pop_back();
      node.key() = e.key;
      node.mapped() = blocks[i];
      map.insert(std::move(node));
    } else {
      map.emplace(e.key, blocks[i]);
    }
  }
  return true;
}

// Empties the map into the spare nodes instead of freeing them.
void ModifiedStatsHandler::ReleaseBlocks(StatsBlocks& map) {
  while (!map.empty()) spareBlocks_.push_back(map.extract(map.begin()));
}

void ModifiedStatsHandler::RemoveEntityStats(const ModifiedStatsInfo& info) {
  engine::GameObject* target = info.target.Get();
  Entity* entity = target ? target->TryGet<Entity>() : nullptr;
  if (!entity || !info.statsData) return;
  GroupStats& g = entity->groupStats;
  for (const ModifiedStats& e : info.statsData->modifiedStats) {
    StatsBlocks& map = e.statsType == ModifiedStatsType::Percent ? g.modifiedPercentStats : g.modifiedStats;
    // Blocks are found by key alone, whichever modifier wrote them last; a key that is already
    // gone is passed over.
    if (auto it = map.find(e.key); it != map.end()) spareBlocks_.push_back(map.extract(it));
  }
}

void ModifiedStatsHandler::AddModifiedStatsById(std::string_view id, std::string buffId) {
  auto data = EntityStatsManager::GetModifiedStatsData(id);
  if (!data) {
    engine::LogInfo("[Modifier] no modifier {}: not added to {}", Shown(std::string(id)), gameObject().Path());
    return;
  }
  AddModifiedStats(ModifiedStatsInfo(std::move(data), gameObject().handle(), std::move(buffId)));
}

// Reserved up front, so that storing the first removed nodes does not grow the vector during play.
void ModifiedStatsHandler::Awake() { spareBlocks_.reserve(kSpareBlocksAtOnce); }

void ModifiedStatsHandler::FixedUpdate() {
  if (statsList.empty() || !IsMine()) return;
  const float dt = world().time().fixedDeltaTime;
  // One pass: removing a modifier's blocks touches only the entity's maps, never this list.
  std::size_t kept = 0;
  // Kept modifiers slide down over the removed ones, which preserves their order and avoids an
  // erase for each.
  for (std::size_t i = 0; i < statsList.size(); ++i) {
    ModifiedStatsInfo& m = statsList[i];
    if (!m.statsData->isForever) {
      // Tested before the subtraction, so the blocks last until the step after the timer drops
      // below 0. With steps of 0.02, a duration of 0.05 runs 0.03, 0.01, -0.01 and is removed on
      // the fourth step; a duration of 0 goes on the second.
      if (m.durationTimer < 0) {
        RemoveEntityStats(m);
        continue;
      }
      m.durationTimer -= dt;
    }
    // The test avoids moving an element onto itself.
    if (kept != i) statsList[kept] = std::move(m);
    ++kept;
  }
  // Cuts off the tail, which holds only removed or moved-from elements.
  statsList.resize(kept);
}

// The target is found by id and its own handler does the work, not the one that received the call.
// Clients that do not own the target return without a change.
void ModifiedStatsHandler::SyncAddModifiedStats(std::string targetId, std::string modifierId, std::string buffId) {
  engine::GameObject* target = Target("SyncAddModifiedStats", targetId);
  if (!target) return;
  const Entity* entity = target->TryGet<Entity>();
  auto* handler = target->TryGet<ModifiedStatsHandler>();
  if (!entity || !entity->IsMine() || !handler) return;
  handler->AddModifiedStatsById(modifierId, std::move(buffId));
}

void ModifiedStatsHandler::SyncCreateModifiedStats(std::string targetId, std::string key, std::string duration,
                                                   std::int32_t type, std::string expression,
                                                   engine::net::ValueMap values) {
  engine::GameObject* target = Target("SyncCreateModifiedStats", targetId);
  if (!target) return;
  Entity* entity = target->TryGet<Entity>();
  auto* handler = target->TryGet<ModifiedStatsHandler>();
  if (!entity || !entity->IsMine() || !handler) return;
  // Checked before the cast below, so the entry never holds a value outside the enum.
  if (type != static_cast<std::int32_t>(ModifiedStatsType::Float) &&
      type != static_cast<std::int32_t>(ModifiedStatsType::Percent)) {
    engine::LogWarning("[Modifier] created modifier {} for {}: {} is not a modifier type", Shown(key), target->Path(), type);
    return;
  }
  ModifiedStats entry;
  entry.key = key;
  entry.statsType = static_cast<ModifiedStatsType>(type);
  entry.expression = std::move(expression);
  for (const auto& [name, value] : values) {
    // A bad value costs only its own entry; stats that are not named keep the block's default.
    const StatsField* field = FindStatsField(name);
    const float* v = value.TryGet<float>();
    if (!field || !v || !std::isfinite(*v)) {
      engine::LogWarning("[Modifier] created modifier {} for {}: entry {} is not a finite stat value, skipped", Shown(key),
                         target->Path(), Shown(name));
      continue;
    }
    field->Set(entry.entityStats, *v);
  }
  auto data = std::make_shared<ModifiedStatsData>();
  // The key serves twice, as the modifier's id and as the key of its block. `isForever` keeps its
  // default of false, so the modifier ends with its duration.
  data->id = key;
  data->duration = std::move(duration);
  data->modifiedStats.push_back(std::move(entry));
  // No buff id is passed, so the expression is evaluated without a buff in its context.
  handler->AddModifiedStats(ModifiedStatsInfo(std::move(data), target->handle(), std::string()));
  // Both checks follow the addition, so they run with the new block already in the entity's maps.
  entity->TotalStatsCheck();
  entity->EntityStatsCheck();
}

}  // namespace game
