#pragma once
#include "game/combat/enemy_animation.h"

namespace game {

/// Drives the sweeper animator: "Is Move" and "Action Speed".
class EntitySweeperAnimation : public EnemyAnimationDriver {
 protected:
  void Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) override;
};

}  // namespace game
