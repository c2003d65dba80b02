#pragma once
#include "game/combat/particle_tween.h"

namespace game {

/// Never moves; back to the pool once the target is gone or inactive.
class PT_AutoDestroyMove : public ParticleTween {
 public:
  ParticleMovement& Move(engine::GameObject& particle, ParticleMovement& movement) const override;
};

}  // namespace game
