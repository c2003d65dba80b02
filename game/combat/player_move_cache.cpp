/*
 * Keeps loaded movement records in a per-World service, so repeated asks for one id share one
 * immutable record.
 */
#include "game/combat/player_move_cache.h"

#include "engine/core/world.h"
#include "game/combat/player_move_so.h"

namespace game {

PlayerMoveCache& PlayerMoveCache::Of(engine::World& world) {
  if (auto* cache = world.FindService<PlayerMoveCache>()) return *cache;
  return world.AddService<PlayerMoveCache>();
}

std::shared_ptr<const PlayerMoveSO> PlayerMoveCache::Get(engine::World& world, std::string_view id) {
  if (auto it = records_.find(id); it != records_.end()) return it->second;
  auto record = LoadPlayerMoveSO(world, id);
  // A failed load is not stored, which is what lets the next ask try again.
  if (record) records_.emplace(std::string(id), record);
  return record;
}

}  // namespace game
