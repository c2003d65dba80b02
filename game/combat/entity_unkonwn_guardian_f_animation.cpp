/*
 * Finds the behaviour tree once on waking and keeps its handle, which each Drive call passes to
 * the jump update after those for movement and speed.
 */
#include "game/combat/entity_unkonwn_guardian_f_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"

namespace game {

void EntityUnkonwnGuardianFAnimation::Awake() {
  EnemyAnimationDriver::Awake();
  // With no root, or no tree on it, the handle stays as it was.
  if (engine::GameObject* root = self.Get())
    if (auto* tree = root->TryGet<engine::bt::BehaviorTree>()) behaviorTree = tree->HandleAs<engine::bt::BehaviorTree>();
}

void EntityUnkonwnGuardianFAnimation::Drive(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) {
  SetIsMove(animator, root);
  SetActionSpeed(animator, root);
  SetIsJump(animator, behaviorTree);
}

}  // namespace game
