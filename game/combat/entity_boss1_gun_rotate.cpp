/*
 * Aims from the target's current XY position, ignoring depth and adding no lead for movement.
 */
#include "game/combat/entity_boss1_gun_rotate.h"

#include "engine/core/game_object.h"

namespace game {

float EntityBoss1GunRotate::Aim(const engine::GameObject& root, const engine::GameObject& target) const {
  return AngleTo(root, target.Position().xy());
}

}  // namespace game
