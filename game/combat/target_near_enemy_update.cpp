/*
 * Re-targets on a fixed-step countdown: Reload picks an object, publishes it through the shared
 * `target`, and touches the threat list only when that object is new to it.
 */
#include "game/combat/target_near_enemy_update.h"

#include "engine/core/world.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"
#include "game/combat/player_command.h"

namespace game {

engine::bt::TaskStatus TargetNearEnemyUpdate::OnUpdate() {
  if (Countdown(updateTimer, kUpdateInterval, gameObject().world().time().fixedDeltaTime)) Reload();
  return engine::bt::TaskStatus::Running;
}

void TargetNearEnemyUpdate::Reload() {
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  engine::Handle<engine::GameObject> found = EntityCommand::GetNearEnemyTarget(self, factionsType, distance);
  if (!found.Get()) found = PlayerCommand::GetNearPlayer(self, 0);
  target.Set(found);
  engine::GameObject* t = found.Get();
  if (!t) return;
  // Without the HasExist test, each reload would wipe the threat gathered since the last one.
  // Clear comes first, or it would drop the new entry too.
  if (auto* entity = gameObject().TryGet<Entity>(); entity && !entity->HasExist(t)) {
    entity->entityThreat.Clear();
    entity->AddThreat(t, kLockOnThreat);
  }
  FaceToward(gameObject(), t->Position().x);
}

}  // namespace game
