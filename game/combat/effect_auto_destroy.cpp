/*
 * Finds the animator on a child when the object wakes, then polls its normalized time each fixed
 * step and hands the object back through NetworkManager once kEndTime is reached.
 */
#include "game/combat/effect_auto_destroy.h"

#include "engine/core/game_object.h"
#include "game/core/network_manager.h"

namespace game {

void EffectAutoDestroy::Awake() {
  if (engine::GameObject* child = gameObject().FindChild(kAnimatorPath))
    if (auto* a = child->TryGet<engine::anim::SpriteAnimator>()) animator = a->HandleAs<engine::anim::SpriteAnimator>();
}

void EffectAutoDestroy::FixedUpdate() {
  const auto* a = animator.Get();
  // Without an animator there is nothing to wait for.
  info = a ? a->normalizedTime() : 1;
  if (info >= kEndTime) NetworkManager::PushObject(gameObject());
}

}  // namespace game
