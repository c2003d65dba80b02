#include "game/combat/entity_mk2_gun_rotate.h"

#include <algorithm>

#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"
#include "game/combat/acts_here.h"
#include "game/combat/enemy_gun_rotate.h"
#include "game/combat/entity.h"

namespace game {

void EntityMK2GunRotate::Start() {
  if (engine::GameObject* root = self.Get()) {
    if (auto* e = root->TryGet<Entity>()) entity = e->HandleAs<Entity>();
    if (auto* t = root->TryGet<engine::bt::BehaviorTree>()) behaviorTree = t->HandleAs<engine::bt::BehaviorTree>();
  }
}

void EntityMK2GunRotate::FixedUpdate() {
  engine::GameObject* root = self.Get();
  engine::GameObject* gun = gunPoint.Get();
  if (!root || !gun || !ActsHere(*root)) return;
  float angle = 0;
  if (!enemy_gun::IsSilenced(*root)) {
    const engine::GameObject* target = enemy_gun::TreeTarget(*root);
    if (!target) return;
    const engine::Vec2 aim = target->Position().xy() + engine::Vec2{0, 0.5f};
    angle = enemy_gun::AimAngle(*root, gameObject().Position().xy(), aim);
    if (angle > 180) angle -= 360;
    const bool mirrored = root->transform().localScale.x < 0;
    angle = mirrored ? std::clamp(angle, -60.0f, 35.0f) : std::clamp(angle, -35.0f, 60.0f);
  }
  rotationTarget = angle;
  enemy_gun::TurnToward(*gun, rotationTarget, rotationSpeed);
}

}  // namespace game
