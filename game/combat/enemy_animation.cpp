#include "game/combat/enemy_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity_stats.h"

namespace game::enemy_animation {

bool Drives(engine::Handle<engine::GameObject> self) {
  const engine::GameObject* o = self.Get();
  return o && ActsHere(*o);
}

void SetIsMove(engine::anim::SpriteAnimator& anim, const engine::GameObject& self) {
  const auto* body = self.TryGet<engine::physics::Rigidbody2D>();
  const float vx = body ? body->velocity().x : 0;
  anim.SetBool("Is Move", vx >= 0.1f || vx <= -0.1f);
}

void SetActionSpeed(engine::anim::SpriteAnimator& anim, const engine::GameObject& self) {
  if (const EntityStats* s = FinalStatsOf(self)) anim.SetFloat("Action Speed", s->actionSpeed);
}

void SetIsJump(engine::anim::SpriteAnimator& anim, engine::bt::BehaviorTree* tree) {
  const float* ground = tree ? tree->FindVariable<float>("LastOnGroundTime") : nullptr;
  anim.SetBool("Is Jump", ground && *ground < 0);
}

}  // namespace game::enemy_animation
