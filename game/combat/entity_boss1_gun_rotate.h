#pragma once
#include "game/combat/enemy_gun_rotate.h"

namespace game {

/// Aims the boss gun straight at the tree's "Target".
class EntityBoss1GunRotate : public EnemyGunRotate {
 protected:
  float Aim(const engine::GameObject& root, const engine::GameObject& target) const override;
};

}  // namespace game
