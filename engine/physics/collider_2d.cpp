/*
 * Carries a collider component's lifecycle and edits over to its world's PhysicsService. Enabling
 * registers the collider before attaching it; disabling and destroying release its pieces before
 * unregistering it. Each setter stores its value in the public field first and then has the
 * service place the collider, so an inactive one just keeps the value. The two point queries work
 * on `parts_`, the ids of the collider's pieces.
 */
#include "engine/physics/collider_2d.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine::physics {

void Collider2D::OnEnable() {
  PhysicsService& s = PhysicsService::Of(world());
  s.Register(*this);
  s.Attach(*this);
}

void Collider2D::OnDisable() {
  if (PhysicsService* s = PhysicsService::Find(world())) {
    s->Park(*this);
    s->Unregister(*this);
  }
}

void Collider2D::OnDestroy() {
  if (PhysicsService* s = PhysicsService::Find(world())) {
    // Detach instead of Park: after destruction there is no next enable for which pieces could be
    // kept.
    s->Detach(*this);
    s->Unregister(*this);
  }
}

void Collider2D::Rebuild() {
  if (!isActiveAndEnabled()) return;
  if (PhysicsService* s = PhysicsService::Find(world())) s->Reshape(*this);
}

void Collider2D::SetTrigger(bool trigger) {
  isTrigger = trigger;
  if (PhysicsService* s = PhysicsService::Find(world()); s && isActiveAndEnabled()) s->Place(*this);
}

void Collider2D::SetMaterial(const PhysicsMaterial& material) {
  sharedMaterial = material;
  if (PhysicsService* s = PhysicsService::Find(world()); s && isActiveAndEnabled()) s->Place(*this);
}

void Collider2D::SetExcludeLayers(LayerMask layers) {
  excludeLayers = layers;
  if (PhysicsService* s = PhysicsService::Find(world()); s && isActiveAndEnabled()) s->Place(*this);
}

void Collider2D::SetOffset(Vec2 value) {
  offset = value;
  if (PhysicsService* s = PhysicsService::Find(world()); s && isActiveAndEnabled()) s->Place(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (ownBody_ || parked_ || !body_) return nullptr;
  // The handle can still resolve after the Rigidbody2D has moved on to a different body; comparing
  // ids turns that case into null.
  Rigidbody2D* rb = bodyOwner_.Get();
  return rb && rb->bodyId() == body_ ? rb : nullptr;
}

Vec2 Collider2D::ClosestPoint(Vec2 point) const {
  PhysicsService* s = PhysicsService::Find(world());
  if (!s) return point;
  std::optional<Vec2> best;
  for (ColliderId id : parts_) {
    if (auto p = s->world().ClosestPoint(id, point)) {
      // The strict comparison keeps the earlier piece on a tie; pieces at distances 3 and 2 give
      // the second. Pieces without an answer are skipped, and if none answers the query point
      // itself comes back.
      if (!best || Vec2::Distance(*p, point) < Vec2::Distance(*best, point)) best = p;
    }
  }
  return best.value_or(point);
}

bool Collider2D::OverlapPoint(Vec2 point) const {
  PhysicsService* s = PhysicsService::Find(world());
  if (!s) return false;
  // The world reports whatever lies at the point, so the hits are matched against this collider's
  // own ids.
  for (const QueryHit& h : s->world().OverlapPointAll(point)) {
    for (ColliderId id : parts_) {
      if (h.collider == id) return true;
    }
  }
  return false;
}

}  // namespace engine::physics
