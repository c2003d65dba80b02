#pragma once
#include "game/combat/particle_tween.h"

namespace game {

/// While it has a target, the particle sits at the target's position + `offset`; without one it stays.
class PT_NormalMove : public ParticleTween {
 public:
  engine::Vec3 offset{0, 0.5f, 0};

  ParticleMovement& Move(engine::GameObject& particle, ParticleMovement& movement) const override;
};

}  // namespace game
