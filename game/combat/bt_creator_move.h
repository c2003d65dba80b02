#pragma once
#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Keeps the bullet at its creator's position + `offset`, unturned.
class BT_CreatorMove : public BulletTween {
 public:
  engine::Vec2 offset;

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
