#include "game/combat/target_update.h"

#include "engine/core/world.h"
#include "engine/expr/numeric_cast.h"
#include "game/combat/acts_here.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"
#include "game/combat/player_command.h"
#include "game/run/scene_director_manager.h"

namespace game {

void TargetUpdate::OnStart() { Reload(); }

void TargetUpdate::Reload() {
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  engine::Handle<engine::GameObject> found = EntityCommand::GetNearEnemyTarget(self, factionsType, kSearchDistance);
  if (!found.Get()) found = PlayerCommand::GetNearPlayer(self, 0);
  target.Set(found);
  auto* entity = gameObject().TryGet<Entity>();
  if (entity && found.Get() && !entity->HasExist(found.Get())) entity->AddThreat(found.Get(), 1);
}

engine::bt::TaskStatus TargetUpdate::OnUpdate() {
  const float dt = gameObject().world().time().fixedDeltaTime;
  if (Countdown(updateTimer, kUpdateInterval, dt)) {
    const auto top = EntityCommand::GetEntityThreat(gameObject().handle());
    if (top.Get())
      target.Set(top);
    else
      Reload();
  }
  if (Countdown(recycleTimer, kRecycleInterval, dt)) Recycle();
  return engine::bt::TaskStatus::Running;
}

void TargetUpdate::Recycle() {
  // The trees already tick only on the owner; the check here keeps a tree authored otherwise
  // from parking another client's enemy.
  if (!isRecycle || !ActsHere(gameObject())) return;
  const engine::GameObject* nearest = PlayerCommand::GetNearPlayer(gameObject().handle(), 0).Get();
  // With no player at all there is nobody who left the enemy behind.
  if (!nearest || ObjectDistance(gameObject(), *nearest) <= kRecycleDistance) return;
  auto* entity = gameObject().TryGet<Entity>();
  if (!entity) return;
  SceneDirectorManager::AddEnemyCredits(engine::expr::TruncateToInt32(entity->groupStats.entityStats.cost));
  entity->PushEntity();
}

}  // namespace game
