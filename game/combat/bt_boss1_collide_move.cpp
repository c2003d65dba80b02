/*
 * Flies straight first, then fixes the height, then places the followed target from that corrected
 * point, so the target does not trail by a step.
 */
#include "game/combat/bt_boss1_collide_move.h"

#include "engine/core/game_object.h"

namespace game {

BulletMovement& BT_Boss1CollideMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  FlyStraight(bullet, movement);
  engine::GameObject* target = Existing(movement.followingTarget);
  if (!target) {
    movement.followingTarget = {};
    return movement;
  }
  engine::Vec3 p = bullet.Position();
  p.y = height;
  bullet.SetPosition(p);
  PlaceAt(*target, p, offset);
  return movement;
}

}  // namespace game
