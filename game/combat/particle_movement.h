#pragma once
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

/// The per-particle state that its movement strategy reads every physics step.
struct ParticleMovement {
  /// The object the particle follows; null for none.
  engine::Handle<engine::GameObject> followingTarget;
};

}  // namespace game
