#pragma once
#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Arcing flight: leaves at a slope set by the shot's charge, bends by the world's gravity
/// times `gravity`, never steeper than `direction`.y / `direction`.x.
class BT_GravityMove : public BulletTween {
 public:
  float startY = 0.5f;               ///< launch slope per unit of charge
  engine::Vec2 direction{0.5f, 0.5f};  ///< the heading's horizontal magnitude and vertical limit
  float gravity = 0;                 ///< share of the world's gravity

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
