/*
 * Puts the area at its creator's current position plus the offset in x and y, keeping the
 * creator's z; a creator already pending destruction counts as gone.
 */
#include "game/combat/at_creator_move.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/aoe_handler.h"

namespace game {

AoeMovement& AT_CreatorMove::Move(engine::GameObject& area, AoeMovement& movement) const {
  const auto* handler = area.TryGet<AoeHandler>();
  const engine::GameObject* creator = handler && handler->aoeInfo ? handler->aoeInfo->creator.Get() : nullptr;
  if (!creator || creator->isDestroyPending()) return movement;
  const engine::Vec3 p = creator->Position();
  const engine::Vec3 at{p.x + offset.x, p.y + offset.y, p.z};
  // Moves the physics body as well as the transform, so both hold the same place.
  if (auto* body = area.TryGet<engine::physics::Rigidbody2D>()) body->Teleport({at.x, at.y});
  area.SetPosition(at);
  return movement;
}

}  // namespace game
