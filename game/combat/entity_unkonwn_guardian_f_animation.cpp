#include "game/combat/entity_unkonwn_guardian_f_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"
#include "game/combat/enemy_animation.h"

namespace game {

void EntityUnkonwnGuardianFAnimation::Awake() {
  if (auto* a = gameObject().TryGet<engine::anim::SpriteAnimator>()) anim = a->HandleAs<engine::anim::SpriteAnimator>();
  if (engine::GameObject* root = self.Get())
    if (auto* tree = root->TryGet<engine::bt::BehaviorTree>()) behaviorTree = tree->HandleAs<engine::bt::BehaviorTree>();
}

void EntityUnkonwnGuardianFAnimation::Update() {
  engine::anim::SpriteAnimator* a = anim.Get();
  if (!a || !enemy_animation::Drives(self)) return;
  enemy_animation::SetIsMove(*a, *self.Get());
  enemy_animation::SetActionSpeed(*a, *self.Get());
  enemy_animation::SetIsJump(*a, behaviorTree.Get());
}

}  // namespace game
