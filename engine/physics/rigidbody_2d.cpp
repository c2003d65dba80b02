/*
 * Ties a component's authored fields and its object's transform to one body in the physics world.
 * Enabling makes the body, or wakes the kept one, then registers with the service and gathers
 * colliders; disabling only switches the body off, and destroying gives it up. The setters write
 * the public field first and then go through ApplyAuthored, which compares it with the last value
 * sent. The synced pose and applied values are the shared record of what the body already has, so
 * each path that hands the body a pose or value must update them too.
 */
#include "engine/physics/rigidbody_2d.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_service.h"

namespace engine::physics {

// Null when the world has no physics service, so each caller checks the result before using it.
PhysicsWorld* Rigidbody2D::physics() const {
  PhysicsService* s = PhysicsService::Find(world());
  return s ? &s->world() : nullptr;
}

void Rigidbody2D::OnEnable() {
  PhysicsService& s = PhysicsService::Of(world());
  PhysicsWorld& w = s.world();
  GameObject& o = gameObject();
  const Vec2 p = o.Position().xy();
  const float r = o.Rotation();
  if (!w.IsValid(body_)) {
    BodyDef d;
    d.type = bodyType;
    d.position = p;
    d.rotation = r;
    d.gravityScale = gravityScale;
    d.mass = mass;
    d.linearDrag = linearDrag;
    d.fixedRotation = fixedRotation;
    d.continuous = continuous;
    d.queryOnly = queryOnly;
    d.owner = PhysicsService::OwnerTag(*this);
    body_ = w.CreateBody(d);
    // These copies match the new body, so the next ApplyAuthored sends only later changes.
    appliedType_ = bodyType;
    appliedMass_ = mass;
    appliedGravity_ = gravityScale;
    appliedDrag_ = linearDrag;
    appliedFixed_ = fixedRotation;
  } else {
    // The applied values stay as they were: a field changed while disabled still differs from its
    // copy and is sent by the next ApplyAuthored.
    w.SetEnabled(body_, true);
    w.SetPose(body_, p, r);
  }
  syncedPosition_ = p;
  syncedRotation_ = r;
  s.Register(*this);
  // Colliders that woke before this body made static bodies of their own: bring them over.
  // Taken from the kept buffer and given back empty, so no pointer outlives this call.
  std::vector<Collider2D*> colliders = std::move(colliderScratch_);
  colliders.clear();
  o.GetComponentsInChildren(colliders);
  for (Collider2D* c : colliders) {
    // Skips colliders already on this body, and those whose nearest body up the hierarchy is
    // another one.
    if (c->isActiveAndEnabled() && c->body_ != body_ &&
        c->gameObject().GetComponentInParent<Rigidbody2D>() == this) {
      s.Attach(*c);
    }
  }
  // Clearing keeps the capacity, so enabling again can reuse the buffer.
  colliders.clear();
  colliderScratch_ = std::move(colliders);
}

void Rigidbody2D::OnDisable() {
  if (PhysicsWorld* w = physics()) w->SetEnabled(body_, false);
}

void Rigidbody2D::OnDestroy() {
  if (PhysicsWorld* w = physics()) w->DestroyBody(body_);
  body_ = {};
}

void Rigidbody2D::ApplyAuthored(PhysicsWorld& w) {
  if (!w.IsValid(body_)) return;
  // Each assignment records the value as it is passed: with mass going from 1 to 3, appliedMass_
  // becomes 3 and a second call sends nothing.
  if (bodyType != appliedType_) w.SetType(body_, appliedType_ = bodyType);
  if (mass != appliedMass_) w.SetMass(body_, appliedMass_ = mass);
  if (gravityScale != appliedGravity_) w.SetGravityScale(body_, appliedGravity_ = gravityScale);
  if (linearDrag != appliedDrag_) w.SetLinearDrag(body_, appliedDrag_ = linearDrag);
  if (fixedRotation != appliedFixed_) w.SetFixedRotation(body_, appliedFixed_ = fixedRotation);
}

void Rigidbody2D::ApplyAuthored() {
  if (PhysicsWorld* w = physics()) ApplyAuthored(*w);
}

Vec2 Rigidbody2D::velocity() const {
  PhysicsWorld* w = physics();
  return w ? w->GetVelocity(body_) : Vec2{};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (PhysicsWorld* w = physics()) w->SetVelocity(body_, v);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  PhysicsWorld* w = physics();
  if (!w) return;
  if (mode == ForceMode2D::Impulse) {
    w->AddImpulse(body_, force);
  } else {
    w->AddForce(body_, force);
  }
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale = scale;
  ApplyAuthored();
}

void Rigidbody2D::SetLinearDrag(float drag) {
  linearDrag = drag;
  ApplyAuthored();
}

void Rigidbody2D::SetMass(float kg) {
  mass = kg;
  ApplyAuthored();
}

void Rigidbody2D::SetBodyType(BodyType type) {
  bodyType = type;
  ApplyAuthored();
}

Vec2 Rigidbody2D::position() const {
  PhysicsWorld* w = physics();
  return w && w->IsValid(body_) ? w->GetPosition(body_) : gameObject().Position().xy();
}

void Rigidbody2D::Teleport(Vec2 p) {
  GameObject& o = gameObject();
  o.SetPosition(Vec3(p.x, p.y, o.Position().z));
  PhysicsWorld* w = physics();
  if (!w || !w->IsValid(body_)) return;
  // Read back from the object instead of taken from p, so the record equals what the transform
  // reports.
  syncedPosition_ = o.Position().xy();
  syncedRotation_ = o.Rotation();
  w->SetPose(body_, syncedPosition_, syncedRotation_);
}

void Rigidbody2D::DropThroughPlatforms(float seconds) {
  if (PhysicsWorld* w = physics()) w->DropThrough(body_, seconds);
}

bool Rigidbody2D::isDroppingThroughPlatforms() const {
  PhysicsWorld* w = physics();
  return w && w->IsDropping(body_);
}

bool Rigidbody2D::IsSleeping() const {
  PhysicsWorld* w = physics();
  // Without a valid body the answer is false, not asleep.
  return w && w->IsValid(body_) && !w->IsAwake(body_);
}

void Rigidbody2D::WakeUp() {
  if (PhysicsWorld* w = physics()) w->SetAwake(body_, true);
}

}  // namespace engine::physics
