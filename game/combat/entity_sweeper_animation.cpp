/*
 * Each Drive call updates the movement and then the action speed of the animator, keeping no state
 * here.
 */
#include "game/combat/entity_sweeper_animation.h"

#include "engine/anim/sprite_animator.h"

namespace game {

void EntitySweeperAnimation::Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) {
  SetIsMove(animator, root);
  SetActionSpeed(animator, root);
}

}  // namespace game
