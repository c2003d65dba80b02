/*
 * Looks up an object's final stats; they stay owned by its Entity.
 */
#include "game/combat/enemy_task_support.h"

#include "game/combat/entity.h"

namespace game {

const EntityStats* FinalStatsOf(const engine::GameObject& object) {
  const auto* entity = object.TryGet<Entity>();
  return entity ? &entity->groupStats.entityStats : nullptr;
}

}  // namespace game
