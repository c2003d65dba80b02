#include "game/combat/entity_drone_vulcan_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "game/combat/enemy_animation.h"

namespace game {

void EntityDroneVulcanAnimation::Awake() {
  if (auto* a = gameObject().TryGet<engine::anim::SpriteAnimator>()) anim = a->HandleAs<engine::anim::SpriteAnimator>();
}

void EntityDroneVulcanAnimation::Update() {
  engine::anim::SpriteAnimator* a = anim.Get();
  if (!a || !enemy_animation::Drives(self)) return;
  enemy_animation::SetActionSpeed(*a, *self.Get());
}

}  // namespace game
