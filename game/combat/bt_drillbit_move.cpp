/*
 * Flies straight and overrides y on the first step that finds a target handle set.
 */
#include "game/combat/bt_drillbit_move.h"

#include "engine/core/game_object.h"

namespace game {

BulletMovement& BT_DrillbitMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  FlyStraight(bullet, movement);
  if (movement.followingTarget.IsNull()) return movement;
  const engine::GameObject* target = Existing(movement.followingTarget);
  // Cleared before the check below, so a relative snap whose target is gone is dropped, not
  // retried.
  movement.followingTarget = {};
  if (isRelative && !target) return movement;
  engine::Vec3 p = bullet.Position();
  p.y = isRelative ? target->Position().y + height : height;
  bullet.SetPosition(p);
  return movement;
}

}  // namespace game
