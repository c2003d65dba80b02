/*
 * Hands the particle to Return on a Move that finds no active target.
 */
#include "game/combat/pt_auto_destroy_move.h"

namespace game {

ParticleMovement& PT_AutoDestroyMove::Move(engine::GameObject& particle, ParticleMovement& movement) const {
  if (!ActiveTarget(movement)) Return(particle);
  return movement;
}

}  // namespace game
