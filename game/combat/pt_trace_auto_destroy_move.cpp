/*
 * Places the particle again on each Move while ActiveTarget yields an object, and hands it to
 * Return otherwise.
 */
#include "game/combat/pt_trace_auto_destroy_move.h"

namespace game {

ParticleMovement& PT_TraceAutoDestroyMove::Move(engine::GameObject& particle, ParticleMovement& movement) const {
  if (const engine::GameObject* target = ActiveTarget(movement))
    PlaceAt(particle, *target, offset);
  else
    Return(particle);
  return movement;
}

}  // namespace game
