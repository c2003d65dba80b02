#include "game/combat/entity_mk2_bullet_collider.h"

#include "engine/core/game_object.h"
#include "game/combat/acts_here.h"
#include "game/combat/bullet_handler.h"

namespace game {

void EntityMK2BulletCollider::Start() {
  if (auto* b = gameObject().TryGet<BulletHandler>()) bulletHandler = b->HandleAs<BulletHandler>();
}

void EntityMK2BulletCollider::OnCollisionStay2D(const engine::physics::Collision2D&) {
  BulletHandler* bullet = bulletHandler.Get();
  // Every client sees the contact; a copy that removed its bullet too would run the removal
  // hooks once per client, and a second contact in the same life would run them again.
  if (!bullet || !bullet->IsLive() || !ActsHere(gameObject())) return;
  bullet->OnRemove(true);
}

}  // namespace game
