/*
 * Limits the gun's aim angle according to which way the root faces.
 */
#include "game/combat/entity_mk2_gun_rotate.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace game {

float EntityMK2GunRotate::Aim(const engine::GameObject& root, const engine::GameObject& target) const {
  float angle = AngleTo(root, target.Position().xy() + engine::Vec2{0, 0.5f});
  // Brings 350 to -10, which the clamp keeps; unwrapped, it would stop at the upper limit.
  if (angle > 180) angle -= 360;
  return root.transform().localScale.x < 0 ? std::clamp(angle, -60.0f, 35.0f) : std::clamp(angle, -35.0f, 60.0f);
}

}  // namespace game
