#pragma once
#include "game/combat/enemy_animation.h"

namespace game {

/// Drives the boss animator: "Is Move" and "Action Speed".
class EntityBoss1Animation : public EnemyAnimationDriver {
 protected:
  void Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) override;
};

}  // namespace game
