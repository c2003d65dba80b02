#pragma once
#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Straight flight at the height `height`, carrying the followed target along at the
/// bullet's position + `offset`.
class BT_Boss1CollideMove : public BulletTween {
 public:
  float height = 0;
  engine::Vec2 offset;

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
