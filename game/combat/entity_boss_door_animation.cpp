/*
 * Recomputes the door flag on every call, so it returns to false if `curStatue` drops to 2 or no
 * CoeffManager exists.
 */
#include "game/combat/entity_boss_door_animation.h"

#include "engine/anim/sprite_animator.h"
#include "game/run/coeff_manager.h"

namespace game {

void EntityBossDoorAnimation::Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject&) {
  const CoeffManager* coeff = CoeffManager::instance();
  animator.SetBool("Is Open", coeff && coeff->curStatue > 2);
}

}  // namespace game
