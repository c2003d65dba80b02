#pragma once
#include <vector>

#include "engine/core/math.h"
#include "game/combat/bullet_tween.h"

namespace game {

/// Homing flight toward the followed object; a missile with nothing to follow returns to its
/// creator with a tenth of its lifetime.
class BT_MissileMove : public BulletTween {
 public:
  bool isRotate = true;
  float rotateSpeed = 200;  ///< degrees per second

  BulletMovement& Move(engine::GameObject& bullet, BulletMovement& movement) const override;
  /// The nearest "Entity"-tagged object the bullet's record may hit, or null.
  static engine::GameObject* GetTarget(engine::GameObject& bullet);
  /// Sorts `objects` by 3D distance to `reference`, nearest first; equal distances keep their order.
  static void EntityNearBubbleSort(const engine::GameObject& reference, std::vector<engine::GameObject*>& objects);
};

}  // namespace game
