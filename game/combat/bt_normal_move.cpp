/*
 * The plainest tween: it leaves the whole step to FlyStraight.
 */
#include "game/combat/bt_normal_move.h"

namespace game {

BulletMovement& BT_NormalMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  FlyStraight(bullet, movement);
  return movement;
}

}  // namespace game
