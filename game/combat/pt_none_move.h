#pragma once
#include "game/combat/particle_tween.h"

namespace game {

/// Nothing: the particle stays where it was placed.
class PT_NoneMove : public ParticleTween {
 public:
  ParticleMovement& Move(engine::GameObject& particle, ParticleMovement& movement) const override;
};

}  // namespace game
