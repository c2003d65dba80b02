#pragma once
#include "game/combat/bullet_tween.h"

namespace game {

/// Straight flight along the movement's direction.
class BT_NormalMove : public BulletTween {
 public:
  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
