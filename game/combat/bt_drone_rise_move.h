#pragma once
#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Rises along its own up axis for `endTime` seconds, mirrored to the side it was fired to,
/// then hangs in place.
class BT_DroneRiseMove : public BulletTween {
 public:
  float endTime = 1;

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
