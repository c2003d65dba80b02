/*
 * Turns a gun toward its target a little on each physics step. Start looks up the entity and the
 * tree on the root; FixedUpdate picks an angle, 0 at rest or the derived class's Aim, and eases
 * the gun toward it.
 */
#include "game/combat/enemy_gun_rotate.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "game/combat/acts_here.h"
#include "game/combat/entity.h"

namespace game {

void EnemyGunRotate::Start() {
  if (engine::GameObject* root = self.Get()) {
    if (auto* e = root->TryGet<Entity>()) entity = e->HandleAs<Entity>();
    if (auto* t = root->TryGet<engine::bt::BehaviorTree>()) behaviorTree = t->HandleAs<engine::bt::BehaviorTree>();
  }
}

void EnemyGunRotate::FixedUpdate() {
  engine::GameObject* root = self.Get();
  engine::GameObject* gun = gunPoint.Get();
  if (!root || !gun || !ActsHere(*root)) return;
  float angle = 0;
  const Entity* e = entity.Get();
  const EntityStats* s = e ? &e->groupStats.entityStats : nullptr;
  if (!s || (s->noFire <= 0 && s->noMove <= 0 && s->noSkill <= 0)) {
    auto* target = target_.Get(behaviorTree);
    const engine::GameObject* aimed = target ? target->Get() : nullptr;
    if (!aimed) return;
    angle = Aim(*root, *aimed);
  }
  rotationTarget = angle;
  // The shortest way round, as a rotation blend turns.
  const float current = gun->Rotation();
  // The remainder lies between -180 and 180. From 350 toward 10 the difference -340 becomes 20, so
  // a speed of 0.1 turns the gun to 352.
  gun->SetRotation(current + std::remainder(rotationTarget - current, 360.0f) * rotationSpeed);
}

float EnemyGunRotate::AngleTo(const engine::GameObject& root, engine::Vec2 to) const {
  const engine::Vec2 d = to - gameObject().Position().xy();
  float angle = std::atan2(d.y, d.x) * engine::kRadToDeg;
  if (root.transform().localScale.x < 0) angle += 180;
  return angle;
}

}  // namespace game
