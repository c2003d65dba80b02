/*
 * Passes the animator and root to two setters in turn, keeping no state of its own.
 */
#include "game/combat/entity_boss1_animation.h"

#include "engine/anim/sprite_animator.h"

namespace game {

void EntityBoss1Animation::Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) {
  SetIsMove(animator, root);
  SetActionSpeed(animator, root);
}

}  // namespace game
