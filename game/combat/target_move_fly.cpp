/*
 * Steers a flying enemy by physics, one step per update. OnUpdate refreshes the path and the
 * speed, then Steer either pushes the body along the path or, near a visible target, sets its
 * velocity directly. GroundRepulsion adds to the path force only, so it has no effect while
 * hovering or backing off. The speed must be set before Steer, since both helpers read it from the
 * member.
 */
#include "game/combat/target_move_fly.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity_stats.h"

namespace game {
namespace {

using engine::Vec2;
using engine::physics::Physics2D;
using engine::physics::Rigidbody2D;

Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

}  // namespace

void TargetMoveFly::OnStart() { path_.Reset(gameObject()); }

engine::bt::TaskStatus TargetMoveFly::OnUpdate() {
  constexpr auto kRunning = engine::bt::TaskStatus::Running;
  engine::GameObject* goal = target.Get().Get();
  engine::GameObject& self = gameObject();
  const EntityStats* s = FinalStatsOf(self);
  auto* body = self.TryGet<Rigidbody2D>();
  // Returning here leaves the body's velocity as it is; the step adds no steering and no braking.
  if (!goal || !body || (s && s->noMove > 0)) return kRunning;
  path_.Upkeep(self, body->position(), goal->Position());
  // A moveSpeed stat of 100 with actionSpeed 1 gives 6, the same as an enemy without stats.
  moveSpeed = (s ? s->moveSpeed / 100.0f * s->actionSpeed : 1.0f) * 6;
  if (!path_.hasPath()) return kRunning;
  if (path_.pastEnd()) {
    hasEnd = true;
    return kRunning;
  }
  hasEnd = false;
  Steer(self, *body, *goal);
  if (Vec2::Distance(body->position(), path_.waypoint().xy()) < nextWaypointDistance) ++path_.currentWaypoint();
  return kRunning;
}

Vec2 TargetMoveFly::GroundRepulsion(Vec2 at) {
  Vec2 force;
  engine::physics::QueryFilter ground;
  ground.layers = groundLayer.Get();
  Physics2D::OverlapCircleAll(at, checkRange, ground, nearGround_);
  for (const auto& hit : nearGround_) {
    float r = Vec2::Distance(hit.point, at) / checkRange;
    // Kept as tuned: r never exceeds 1, so with the defaults each collider adds moveSpeed / 64.
    if (r < groundForceValue) r = groundForceValue;
    force += DirectionTo(hit.point, at) * moveSpeed / groundForceValue / r;
  }
  return force;
}

void TargetMoveFly::Steer(engine::GameObject& self, Rigidbody2D& body, engine::GameObject& goal) {
  const Vec2 at = body.position();
  const Vec2 goalAt = goal.Position().xy();
  const Vec2 aimAt = goalAt + Vec2{0, 0.5f};
  const Vec2 force = DirectionTo(at, path_.waypoint().xy()) * moveSpeed * 0.5f + GroundRepulsion(at);
  const float distance = Vec2::Distance(at, goalAt);
  // Sight matters only within stopRange: beyond it the path is followed either way.
  const bool far = distance > stopRange.Get();
  const bool blocked = !far && Physics2D::Raycast(at, DirectionTo(at, aimAt), distance, groundLayer.Get()).has_value();
  auto& scale = self.transform().localScale;
  if (far || blocked) {
    body.AddForce(force);
  } else if (distance < minRange) {
    // Eased, not set at once: from rest with moveSpeed 6, the first step gives a speed of 0.3 and
    // the second 0.585.
    body.SetVelocity(Lerp(body.velocity(), DirectionTo(aimAt, at) * moveSpeed, kEasing));
  } else {
    Vec2 v = Lerp(body.velocity(), {}, kEasing);
    if (goalAt.x > at.x) scale.x = 1;
    if (goalAt.x < at.x) scale.x = -1;
    // flyHeight is both the height to hold above the target and the climb speed eased towards:
    // from rest, a value of 4 adds 0.2 in the first step.
    if (flyHeight != 0 && at.y < goalAt.y + flyHeight) v.y += (flyHeight - v.y) * kEasing;
    body.SetVelocity(v);
  }
  // Runs after each branch, so real sideways motion overrides the facing chosen while hovering;
  // between -0.2 and 0.2 the facing stays, which avoids flicker.
  const float vx = body.velocity().x;
  if (vx < -0.2f) scale.x = -1;
  if (vx > 0.2f) scale.x = 1;
}

}  // namespace game
