#pragma once
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

/// The per-bullet state that its movement strategy reads and writes every physics step.
struct BulletMovement {
  float elapsedTime = 0;  ///< seconds since spawn, as the strategies that use it count them
  float curSpeed = 0;     ///< world units per second
  engine::Vec2 direction;  ///< heading; its length does not change the speed
  engine::Handle<engine::GameObject> followingTarget;
  float accumulation = 0;  ///< the charge ratio of the casting skill
};

}  // namespace game
