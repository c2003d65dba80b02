#include "game/combat/entity_boss_door_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "game/combat/enemy_animation.h"
#include "game/run/coeff_manager.h"

namespace game {

void EntityBossDoorAnimation::Awake() {
  if (auto* a = gameObject().TryGet<engine::anim::SpriteAnimator>()) anim = a->HandleAs<engine::anim::SpriteAnimator>();
}

void EntityBossDoorAnimation::Update() {
  engine::anim::SpriteAnimator* a = anim.Get();
  if (!a || !enemy_animation::Drives(self)) return;
  const CoeffManager* coeff = CoeffManager::instance();
  a->SetBool("Is Open", coeff && coeff->curStatue > 2);
}

}  // namespace game
