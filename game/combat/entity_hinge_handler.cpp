#include "game/combat/entity_hinge_handler.h"

#include "engine/core/game_object.h"

namespace game {

void EntityHingeHandler::Update() {
  engine::GameObject* moved = anchor.Get();
  const engine::GameObject* pinned = parentAnchor.Get();
  if (moved && pinned) moved->SetPosition(pinned->Position() + offset);
}

}  // namespace game
