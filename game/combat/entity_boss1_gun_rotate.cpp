#include "game/combat/entity_boss1_gun_rotate.h"

#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"
#include "game/combat/acts_here.h"
#include "game/combat/enemy_gun_rotate.h"
#include "game/combat/entity.h"

namespace game {

void EntityBoss1GunRotate::Start() {
  if (engine::GameObject* root = self.Get()) {
    if (auto* e = root->TryGet<Entity>()) entity = e->HandleAs<Entity>();
    if (auto* t = root->TryGet<engine::bt::BehaviorTree>()) behaviorTree = t->HandleAs<engine::bt::BehaviorTree>();
  }
}

void EntityBoss1GunRotate::FixedUpdate() {
  engine::GameObject* root = self.Get();
  engine::GameObject* gun = gunPoint.Get();
  if (!root || !gun || !ActsHere(*root)) return;
  float angle = 0;
  if (!enemy_gun::IsSilenced(*root)) {
    const engine::GameObject* target = enemy_gun::TreeTarget(*root);
    if (!target) return;
    angle = enemy_gun::AimAngle(*root, gameObject().Position().xy(), target->Position().xy());
  }
  rotationTarget = angle;
  enemy_gun::TurnToward(*gun, rotationTarget, rotationSpeed);
}

}  // namespace game
