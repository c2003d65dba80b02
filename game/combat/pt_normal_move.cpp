#include "game/combat/pt_normal_move.h"

namespace game {

ParticleMovement& PT_NormalMove::Move(engine::GameObject& particle, ParticleMovement& movement) const {
  // A target that has gone inactive still holds its last position.
  if (const engine::GameObject* target = ExistingTarget(movement)) PlaceAt(particle, *target, offset);
  return movement;
}

}  // namespace game
