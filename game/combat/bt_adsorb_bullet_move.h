#pragma once
#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Straight flight carrying the creator along at the bullet's position + `offset`.
class BT_AdsorbBulletMove : public BulletTween {
 public:
  engine::Vec2 offset;

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
