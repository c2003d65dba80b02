/*
 * Turns the ownership test on the tree's object into a task status at each update.
 */
#include "game/combat/is_mine.h"

#include "game/combat/acts_here.h"

namespace game {

engine::bt::TaskStatus IsMine::OnUpdate() {
  return ActsHere(gameObject()) ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Failure;
}

}  // namespace game
