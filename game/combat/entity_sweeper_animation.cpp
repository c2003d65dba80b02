#include "game/combat/entity_sweeper_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "game/combat/enemy_animation.h"

namespace game {

void EntitySweeperAnimation::Awake() {
  if (auto* a = gameObject().TryGet<engine::anim::SpriteAnimator>()) anim = a->HandleAs<engine::anim::SpriteAnimator>();
}

void EntitySweeperAnimation::Update() {
  engine::anim::SpriteAnimator* a = anim.Get();
  if (!a || !enemy_animation::Drives(self)) return;
  enemy_animation::SetIsMove(*a, *self.Get());
  enemy_animation::SetActionSpeed(*a, *self.Get());
}

}  // namespace game
