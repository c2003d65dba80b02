/*
 * Resolves the other collider's handle to its object, or null once the collider is gone.
 */
#include "engine/physics/collision_2d.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"

namespace engine::physics {

GameObject* Collision2D::gameObject() const {
  const Collider2D* c = collider.Get();
  return c ? &c->gameObject() : nullptr;
}

}  // namespace engine::physics
