#pragma once
#include "game/combat/enemy_animation.h"

namespace game {

/// Drives the drone animator: "Action Speed".
class EntityDroneVulcanAnimation : public EnemyAnimationDriver {
 protected:
  void Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) override;
};

}  // namespace game
