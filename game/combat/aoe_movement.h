#pragma once
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

/// The per-area state that its movement strategy reads and writes every physics step.
struct AoeMovement {
  float curSpeed = 0;      ///< world units per second
  engine::Vec2 direction;  ///< the direction it was spawned with
  engine::Handle<engine::GameObject> followingTarget;  ///< free for strategies; none sets it yet
};

}  // namespace game
