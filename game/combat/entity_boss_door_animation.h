#pragma once
#include "game/combat/enemy_animation.h"

namespace game {

/// Drives the boss door animator: "Is Open" once more than two statue points are lit.
class EntityBossDoorAnimation : public EnemyAnimationDriver {
 protected:
  void Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) override;
};

}  // namespace game
