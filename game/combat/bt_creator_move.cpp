/*
 * Re-places the bullet at its creator on each Move, and calls its handler's OnRemove instead,
 * leaving the position alone, when there is no creator.
 */
#include "game/combat/bt_creator_move.h"

#include "engine/core/game_object.h"
#include "game/combat/bullet_handler.h"

namespace game {

BulletMovement& BT_CreatorMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  const engine::GameObject* creator = CreatorOf(bullet);
  if (!creator) {
    // Nothing left to stay with.
    if (BulletHandler* handler = HandlerOf(bullet)) handler->OnRemove(false);
    return movement;
  }
  PlaceAt(bullet, creator->Position(), offset);
  return movement;
}

}  // namespace game
