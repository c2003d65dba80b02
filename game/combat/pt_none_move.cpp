/*
 * Returns the movement state as it came and leaves the particle alone.
 */
#include "game/combat/pt_none_move.h"

namespace game {

ParticleMovement& PT_NoneMove::Move(engine::GameObject&, ParticleMovement& movement) const { return movement; }

}  // namespace game
