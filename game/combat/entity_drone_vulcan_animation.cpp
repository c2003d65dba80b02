/*
 * Hands the animator and root to the action speed setter alone; no movement flag is set here.
 */
#include "game/combat/entity_drone_vulcan_animation.h"

#include "engine/anim/sprite_animator.h"

namespace game {

void EntityDroneVulcanAnimation::Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) {
  SetActionSpeed(animator, root);
}

}  // namespace game
