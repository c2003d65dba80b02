#pragma once
#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Straight flight that snaps once to the height `height` (with `isRelative`, above the
/// followed target) and forgets the target.
class BT_DrillbitMove : public BulletTween {
 public:
  float height = 0;
  bool isRelative = false;

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
};

}  // namespace game
