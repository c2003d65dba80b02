/*
 * Mirrors an enemy's state into the animator on this object, once per frame. Awake keeps a handle
 * to the animator; Update then runs the derived class's Drive where this client acts for the root,
 * and elsewhere sets at most the walking flag. The Set helpers are the pieces a Drive can use.
 */
#include "game/combat/enemy_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/net/network_transform.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity_stats.h"

namespace game {

void EnemyAnimationDriver::Awake() {
  if (auto* a = gameObject().TryGet<engine::anim::SpriteAnimator>()) anim = a->HandleAs<engine::anim::SpriteAnimator>();
}

void EnemyAnimationDriver::Update() {
  engine::anim::SpriteAnimator* a = anim.Get();
  const engine::GameObject* root = self.Get();
  if (!a || !root) return;
  if (ActsHere(*root)) Drive(*a, *root);
  // Where the walk is not sent, a copy tells it from the motion its pose stream shows.
  else if (a->IsLocal(isMove_.name())) SetIsMove(*a, *root);
}

void EnemyAnimationDriver::SetIsMove(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) {
  const auto* stream = root.TryGet<engine::net::NetworkTransform>();
  const auto* body = root.TryGet<engine::physics::Rigidbody2D>();
  // A pose stream owned elsewhere wins over the body; with neither, the speed is 0 and the flag
  // turns false.
  const float vx = stream && !stream->IsOwnedHere() ? stream->shownVelocity().x : body ? body->velocity().x : 0;
  isMove_.SetBool(animator, vx >= 0.1f || vx <= -0.1f);
}

void EnemyAnimationDriver::SetActionSpeed(engine::anim::SpriteAnimator& animator, const engine::GameObject& root) {
  if (const EntityStats* s = FinalStatsOf(root)) actionSpeed_.SetFloat(animator, s->actionSpeed);
}

void EnemyAnimationDriver::SetIsJump(engine::anim::SpriteAnimator& animator, engine::Handle<engine::bt::BehaviorTree> tree) {
  // A missing variable gives null, which reads as not jumping.
  const float* ground = lastOnGroundTime_.Get(tree);
  isJump_.SetBool(animator, ground && *ground < 0);
}

}  // namespace game
