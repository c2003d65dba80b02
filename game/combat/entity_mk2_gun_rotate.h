#pragma once
#include "game/combat/enemy_gun_rotate.h"

namespace game {

/// Aims the MK2 gun 0.5 above the tree's "Target", within -35 to 60 degrees (-60 to 35 when
/// mirrored).
class EntityMK2GunRotate : public EnemyGunRotate {
 protected:
  float Aim(const engine::GameObject& root, const engine::GameObject& target) const override;
};

}  // namespace game
