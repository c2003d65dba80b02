/*
 * Holds a summon's target on its creator and brings the summon back when it is too far from the
 * nearest player. OnUpdate runs two countdowns: one lets Reload fetch the creator again after the
 * target is gone, the other lets Teleport look for a landing point through DrawClearPoint. Both
 * use the shared target, so without a live creator there is no teleport.
 */
#include "game/combat/target_creator_update.h"

#include "engine/core/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity.h"
#include "game/combat/player_command.h"
#include "game/combat/summon_handler.h"
#include "game/run/scene_director_manager.h"

namespace game {

engine::bt::TaskStatus TargetCreatorUpdate::OnUpdate() {
  const float dt = gameObject().world().time().fixedDeltaTime;
  // Countdown stands first so that it runs each step, even while the target is alive; swapped, it
  // would be skipped then.
  if (Countdown(updateTimer, kUpdateInterval, dt) && !target.Get().Get()) Reload();
  if (Countdown(TeleportTimer, kTeleportInterval, dt)) Teleport();
  return engine::bt::TaskStatus::Running;
}

void TargetCreatorUpdate::Reload() {
  const auto* summon = gameObject().TryGet<SummonHandler>();
  const engine::Handle<engine::GameObject> creator = summon ? summon->creator : engine::Handle<engine::GameObject>{};
  target.Set(creator);
  auto* entity = gameObject().TryGet<Entity>();
  // The HasExist check keeps repeated reloads from adding the huge threat again.
  if (entity && creator.Get() && !entity->HasExist(creator.Get())) entity->AddThreat(creator.Get(), kCreatorThreat);
}

bool TargetCreatorUpdate::DrawClearPoint(engine::Vec2 center, engine::Vec2& point) const {
  engine::Random& random = gameObject().world().random();
  const SceneDirectorManager* director = SceneDirectorManager::instance();
  const engine::physics::LayerMask ground = director ? director->groundLayer : 0;
  for (int draw = 0; draw < kDrawsPerAttempt; ++draw) {
    // A point of the unit disc, normalized; the centre has no direction, so it is drawn again.
    engine::Vec2 d{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    // Drawing from a square would favour the diagonals, so its corners are cut off: (0.9, 0.9) has
    // squared length 1.62 and is refused. A refused draw still uses up one of the tries.
    if (d.SqrLength() > 1 || d.SqrLength() < 1e-8f) continue;
    point = center + d.Normalized() * random.Range(0.0f, kTeleportRadius);
    if (!engine::physics::Physics2D::OverlapCircle(point, size, ground)) return true;
  }
  return false;
}

void TargetCreatorUpdate::Teleport() {
  if (!isTeleport) return;
  const engine::GameObject* creator = target.Get().Get();
  const engine::GameObject* nearest = PlayerCommand::GetNearPlayer(gameObject().handle(), 0).Get();
  // Distance is measured to the nearest player, but the landing point is drawn around the creator.
  // At exactly `distance` the summon stays.
  if (!creator || !nearest || ObjectDistance(gameObject(), *nearest) <= distance) return;
  const engine::Vec2 center = creator->Position().xy();
  for (int attempt = 0; attempt < kTeleportAttempts; ++attempt) {
    engine::Vec2 p;
    // A point must pass both the clearance circle and the tile check. When all attempts fail, the
    // summon stays where it is until the countdown next fires.
    if (!DrawClearPoint(center, p) || SceneDirectorManager::HasGroundTile(p)) continue;
    if (auto* body = gameObject().TryGet<engine::physics::Rigidbody2D>())
      body->Teleport(p);
    else
      gameObject().SetPosition({p.x, p.y, 0});
    return;
  }
}

}  // namespace game
