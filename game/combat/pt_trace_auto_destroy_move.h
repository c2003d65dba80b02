#pragma once
#include "game/combat/particle_tween.h"

namespace game {

/// Sits at the target's position + `offset`; back to the pool once the target is gone or inactive.
class PT_TraceAutoDestroyMove : public ParticleTween {
 public:
  engine::Vec3 offset{0, 0, 0};

  ParticleMovement& Move(engine::GameObject& particle, ParticleMovement& movement) const override;
};

}  // namespace game
