#include "game/combat/target_move_ground.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/enemy_task_support.h"
#include "game/combat/entity_roles.h"
#include "game/combat/entity_stats.h"
#include "game/combat/player_move_cache.h"
#include "game/combat/player_move_so.h"

namespace game {
namespace {

using engine::Vec2;
using engine::physics::ForceMode2D;
using engine::physics::Physics2D;
using engine::physics::Rigidbody2D;

// Whether a ground-box hit is something the walker stands on: not one of its own colliders,
// not a trigger, not a bullet or an area effect.
bool IsFooting(const engine::physics::Collider2D& collider, const engine::GameObject& self) {
  if (collider.isTrigger) return false;
  for (const engine::GameObject* o = &collider.gameObject(); o; o = o->parent())
    if (o == &self || o->TryGet<ShotEntityRole>()) return false;
  return true;
}

// Final moveSpeed / 100 × actionSpeed.
float SpeedFactor(const EntityStats* s) { return s ? s->moveSpeed / 100.0f * s->actionSpeed : 1.0f; }

}  // namespace

void TargetMoveGround::OnStart() {
  if (!stats_ && !Stats.empty()) stats_ = PlayerMoveCache::Of(gameObject().world()).Get(gameObject().world(), Stats);
  if (auto* body = gameObject().TryGet<Rigidbody2D>()) {
    body->SetGravityScale(kGravityScale);
    // A reused enemy must not keep falling through platforms from its last life.
    body->DropThroughPlatforms(0);
  }
  path_.Reset(gameObject());
  applied_.reset();
}

engine::bt::TaskStatus TargetMoveGround::OnUpdate() {
  constexpr auto kRunning = engine::bt::TaskStatus::Running;
  engine::GameObject* goal = target.Get().Get();
  // Resolved once: each look-up goes through the tree's handle and then the object's.
  engine::GameObject& self = gameObject();
  auto* body = self.TryGet<Rigidbody2D>();
  if (!goal || !body || !stats_) return kRunning;
  const float dt = self.world().time().fixedDeltaTime;
  lastOnGroundTime.Set(lastOnGroundTime.Get() - dt);
  jumpTimer -= dt;
  fallTimer -= dt;
  const EntityStats* s = FinalStatsOf(self);
  if (s && s->noMove > 0) return kRunning;
  const float f = SpeedFactor(s);

  const Vec2 at = body->position();
  const Vec2 goalAt = goal->Position().xy();
  path_.Upkeep(self, at + pathPointOffest, goal->Position() + engine::Vec3{0, 0.5f, 0});
  if (!path_.hasPath()) return kRunning;
  if (path_.pastEnd()) {
    hasEnd = true;
    return kRunning;
  }
  hasEnd = false;

  const Vec2 toTarget = DirectionTo(at, goalAt);
  const Vec2 toWaypoint = DirectionTo(at, path_.waypoint().xy());
  if (toTarget.y >= -0.45f && toTarget.y <= 0.45f)
    moveInput = toTarget.x > 0 ? 1.0f : -1.0f;
  else
    moveInput = toWaypoint.x > 0.01f ? 1.0f : toWaypoint.x < -0.01f ? -1.0f : 0.0f;
  if (isEscapeTarget) moveInput = -moveInput;

  if (isJump) {
    if (toTarget.y > 0.35f && lastOnGroundTime.Get() > 0) {
      if (jumpTimer < 0) {
        Jump(*body, toTarget.y > 0.6f ? 1.5f : 1.25f, f);
        jumpTimer = kJumpGap;
      }
    } else if (toTarget.y < -0.3f && lastOnGroundTime.Get() > 0 && fallTimer < 0) {
      // The physics world keeps the drop's time, so it ends even if the enemy is parked meanwhile.
      body->DropThroughPlatforms(kDropSeconds);
      fallTimer = kFallGap;
    }
  }

  SlopeCheck(*body);
  const Vec2 feet = body->position();
  const auto below = Physics2D::Raycast({feet.x, feet.y + kProbeRise}, {0, -1}, 1, groundLayer.Get());
  GroundCheck(*body, below);
  Move(*body, f, below);

  const float vx = body->velocity().x;
  auto& scale = self.transform().localScale;
  if (vx < -0.2f) scale.x = -1;
  if (vx > 0.2f) scale.x = 1;

  const engine::Vec3 w = path_.waypoint();
  if (Vec2::Distance(body->position(), w.xy()) < nextWaypointDistance.Get()) ++path_.currentWaypoint();
  return kRunning;
}

void TargetMoveGround::Jump(Rigidbody2D& body, float strength, float speedFactor) {
  lastOnGroundTime.Set(0);
  Vec2 v = body.velocity();
  const float impulse = stats_->jumpForce * strength + (v.y < 0 ? -v.y : 0);
  const float cap = stats_->runMaxSpeed * speedFactor;
  if (std::abs(0.75f * v.x) > cap) {
    v.x *= 0.75f;
    body.SetVelocity(v);
  }
  body.AddForce({0, impulse}, ForceMode2D::Impulse);
}

void TargetMoveGround::SlopeCheck(Rigidbody2D& body) {
  const engine::physics::LayerMask ground = groundLayer.Get();
  const Vec2 p = body.position();
  const Vec2 origin{p.x, p.y + (_isSlopeUp ? 0.05f : 0.15f)};
  // The walker turns by its scale, never by rotation, so its right axis is the world's.
  std::optional<engine::physics::RaycastHit2D> hit;
  // Most steps nothing is beside the walker: one broad-phase pass then answers for both rays.
  const bool clear = SideClear(origin, ground);
  if (!clear && (hit = Physics2D::Raycast(origin, {1, 0}, slopeDistance, ground))) {
    _isSlopeFacingRight = true;
    _isSlope = true;
  } else if (!clear && (hit = Physics2D::Raycast(origin, {-1, 0}, slopeDistance, ground))) {
    _isSlopeFacingRight = false;
    _isSlope = true;
  } else {
    _isSlope = false;
    _slopeSideAngle = 0;
  }
  if (hit) {
    _slopeSideAngle = AngleToUp(hit->normal);
    if (_slopeSideAngle > kWallAngle) {
      _isSlope = false;
      _slopeSideAngle = 0;
    }
  }

  body.SetLinearDrag(0);
  const float vx = body.velocity().x;
  if (!_isSlope) {
    _isSlopeUp = _isSlopeDown = false;
    SetMaterial(noFriction);
  } else if (vx == 0) {
    _isSlopeUp = _isSlopeDown = false;
    SetMaterial(angleFriction);
  } else {
    _isSlopeUp = (vx > 0) == _isSlopeFacingRight;
    _isSlopeDown = !_isSlopeUp;
    if (_isSlopeDown) body.SetLinearDrag(10);
    SetMaterial(noFriction);
  }
}

bool TargetMoveGround::SideClear(Vec2 origin, engine::physics::LayerMask ground) const {
  if (!(slopeDistance > 0)) return false;
  // A thin box holding both rays, a little longer and thicker than they are: whatever a ray
  // could hit overlaps it (an overlap also counts the polygons' skin and a collider around the
  // origin, which only sends more cases on to the rays).
  constexpr float kSlack = 0.02f;
  engine::physics::QueryFilter filter;
  filter.layers = ground;
  return !Physics2D::AnyOverlapBox(origin, {2 * slopeDistance + kSlack, kSlack}, 0, filter,
                                   [](const engine::physics::Collider2D&) { return true; });
}

void TargetMoveGround::SetMaterial(const engine::physics::PhysicsMaterial& material) {
  if (applied_ && *applied_ == material) return;
  if (auto* box = gameObject().TryGet<engine::physics::BoxCollider2D>()) box->SetMaterial(material);
  applied_ = material;
}

void TargetMoveGround::GroundCheck(const Rigidbody2D& body, const std::optional<engine::physics::RaycastHit2D>& below) {
  const Vec2 p = body.position();
  const Vec2 center{p.x, p.y + kGroundBoxRise};
  const engine::GameObject& self = gameObject();
  // The probe ray met something to stand on inside the ground box, on a layer the box looks at:
  // the box would find it as well, so its pass over the broad phase is spared. The slack keeps
  // a hit on the box's bottom edge for the box itself to judge.
  constexpr float kSlack = 0.01f;
  constexpr float kBoxBottom = kGroundBoxRise - kGroundBox.y / 2;
  if (below && below->distance <= kProbeRise - kBoxBottom - kSlack && (groundLayer.Get() & ~stats_->groundLayer) == 0)
    if (const auto* c = below->collider.Get(); c && IsFooting(*c, self)) {
      lastOnGroundTime.Set(stats_->coyoteTime);
      return;
    }
  // Standing on another entity counts as ground too. The ground comes first: most walkers
  // stand on it, and the crowd of entities around them is then never searched.
  const auto footing = [&self](const engine::physics::Collider2D& c) { return IsFooting(c, self); };
  for (const engine::physics::LayerMask layers : {stats_->groundLayer, stats_->entityLayer & ~stats_->groundLayer}) {
    engine::physics::QueryFilter filter;
    filter.layers = layers;
    if (Physics2D::AnyOverlapBox(center, kGroundBox, 0, filter, footing)) {
      lastOnGroundTime.Set(stats_->coyoteTime);
      return;
    }
  }
}

void TargetMoveGround::Move(Rigidbody2D& body, float f, const std::optional<engine::physics::RaycastHit2D>& probe) {
  const float wanted = f * moveInput * 6;
  slopeAmendTimer -= gameObject().world().time().fixedDeltaTime;
  const Vec2 p = body.position();
  bool lifted = false;
  if (probe) {
    body.AddForce({0, -(_isSlopeUp ? 1.0f : f <= 1 ? f : f * f)}, ForceMode2D::Impulse);
    if (_isSlope && AngleToUp(probe->normal) == 0 && _isSlopeDown && slopeAmendTimer <= 0) {
      body.Teleport({p.x, p.y + 0.01f});
      slopeAmendTimer = 0.2f;
      lifted = true;
    }
  }
  if (!lifted) {
    if (_isSlope && _isSlopeUp)
      body.SetVelocity({wanted * (f >= 0.4f ? 1.5f : 2.5f), 0.33f});
    else if (_isSlope && _isSlopeDown)
      body.SetVelocity({wanted * (f >= 0.4f ? 0.5f : 0.25f), body.velocity().y});
  }
  if (!_isSlope) body.AddForce({wanted - body.velocity().x, 0});
}

}  // namespace game
