#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class BulletHandler;

/// Removes its bullet, with the bullet's effect, when the bullet's collider stays in contact
/// with another collider. Only the bullet's owner removes it, once a life: the copies follow
/// the owner's removal.
class EntityMK2BulletCollider : public engine::Component {
 public:
  /// The bullet of this object, taken when it starts.
  engine::Handle<BulletHandler> bulletHandler;

  void Start() override;
  void OnCollisionStay2D(const engine::physics::Collision2D& collision) override;
};

}  // namespace game
