/*
 * Refreshes the pin from the particle before moving the anchor, so a changed target takes effect
 * in the same update.
 */
#include "game/combat/entity_hinge_handler.h"

#include "engine/core/game_object.h"
#include "game/combat/particle_handler.h"

namespace game {

void EntityHingeHandler::Start() {
  // Looked up once: a particle handler that appears above the hinge later is not picked up.
  if (ParticleHandler* handler = gameObject().GetComponentInParent<ParticleHandler>())
    particleHandler = handler->HandleAs<ParticleHandler>();
}

void EntityHingeHandler::Update() {
  // A particle that is not showing follows nothing, so its hinge holds still.
  if (const ParticleHandler* handler = particleHandler.Get())
    parentAnchor = handler->particleInfo ? handler->particleInfo->particleMovement.followingTarget
                                         : engine::Handle<engine::GameObject>{};
  // Handles are resolved on each update because either object may be gone by then.
  engine::GameObject* moved = anchor.Get();
  const engine::GameObject* pinned = parentAnchor.Get();
  if (moved && pinned) moved->SetPosition(pinned->Position() + offset);
}

}  // namespace game
