/*
 * Flies the bullet straight and then places its creator at the bullet's new position plus an
 * offset; once the creator is gone, the bullet is removed instead.
 */
#include "game/combat/bt_adsorb_bullet_move.h"

#include "engine/core/game_object.h"
#include "game/combat/bullet_handler.h"

namespace game {

BulletMovement& BT_AdsorbBulletMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  engine::GameObject* creator = CreatorOf(bullet);
  if (!creator) {
    // Nothing left to carry.
    if (BulletHandler* handler = HandlerOf(bullet)) handler->OnRemove(false);
    return movement;
  }
  FlyStraight(bullet, movement);
  PlaceAt(*creator, bullet.Position(), offset);
  return movement;
}

}  // namespace game
