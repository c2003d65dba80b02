#include "game/combat/enemy_gun_rotate.h"

#include <cmath>

#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity_stats.h"

namespace game::enemy_gun {

bool IsSilenced(const engine::GameObject& self) {
  const EntityStats* s = FinalStatsOf(self);
  return s && (s->noFire > 0 || s->noMove > 0 || s->noSkill > 0);
}

engine::GameObject* TreeTarget(const engine::GameObject& self) {
  auto* tree = self.TryGet<engine::bt::BehaviorTree>();
  auto* target = tree ? tree->FindVariable<engine::Handle<engine::GameObject>>("Target") : nullptr;
  return target ? target->Get() : nullptr;
}

float AimAngle(const engine::GameObject& self, engine::Vec2 from, engine::Vec2 to) {
  const engine::Vec2 d = to - from;
  float angle = std::atan2(d.y, d.x) * engine::kRadToDeg;
  if (self.transform().localScale.x < 0) angle += 180;
  return angle;
}

void TurnToward(engine::GameObject& gunPoint, float angle, float fraction) {
  const float current = gunPoint.Rotation();
  const float delta = std::remainder(angle - current, 360.0f);
  gunPoint.SetRotation(current + delta * fraction);
}

}  // namespace game::enemy_gun
