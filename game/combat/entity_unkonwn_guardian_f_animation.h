#pragma once
#include "game/combat/enemy_animation.h"

namespace game {

/// Drives the walker animator: "Is Move", "Action Speed" and "Is Jump" (its ground timer ran
/// out).
class EntityUnkonwnGuardianFAnimation : public EnemyAnimationDriver {
 public:
  /// The behaviour tree on `self`, taken when it wakes.
  engine::Handle<engine::bt::BehaviorTree> behaviorTree;

  void Awake() override;

 protected:
  void Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) override;
};

}  // namespace game
