#include "engine/physics/physics_service.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_ids.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine::physics {
namespace {

constexpr const char* kPlatformLayerName = "Platform";

// Calls one physics callback on a component, logging what it throws with the object's path.
template <class Fn>
void Call(Component& c, const char* what, Fn&& fn) {
  try {
    fn(c);
  } catch (const std::exception& e) {
    WriteLog(LogType::Exception, fmt::format("Exception in {}.{} on {}: {}", c.TypeName(), what,
                                             c.gameObject().Path(), e.what()));
  } catch (...) {
    WriteLog(LogType::Exception,
             fmt::format("Exception in {}.{} on {}", c.TypeName(), what, c.gameObject().Path()));
  }
}

// Where a collider sits relative to its body: offset and scale in the body's frame.
void Placement(const Collider2D& c, const GameObject* bodyObject, Vec2& offset, Vec2& scale) {
  const GameObject& o = c.gameObject();
  const Vec3 s = o.LossyScale();
  scale = {s.x, s.y};
  if (!bodyObject || bodyObject == &o) {
    offset = c.offset;
    return;
  }
  const Vec2 d = Rotate(o.TransformPoint(c.offset) - bodyObject->Position().xy(),
                        -bodyObject->Rotation());
  offset = {scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0};
}

// The callback an event calls.
std::uint8_t HookOf(const ContactEvent& e) {
  switch (e.phase) {
    case ContactPhase::Enter: return e.trigger ? kTriggerEnterHook : kCollisionEnterHook;
    case ContactPhase::Stay: return e.trigger ? kTriggerStayHook : kCollisionStayHook;
    case ContactPhase::Exit: return e.trigger ? kTriggerExitHook : kCollisionExitHook;
  }
  return 0;
}

// The handle of a component whose type is known here, without the checked cast of HandleAs.
template <class T>
Handle<T> TypedHandle(const T& c) {
  const Handle<Component> h = c.handle();
  return Handle<T>(h.index(), h.generation());
}

void ReportRefused(const Collider2D& c) {
  LogError("[physics] {} on {}: shape refused (a polygon needs 3 to 8 points, an edge 2 or more)", c.TypeName(),
           c.gameObject().Path());
}

}  // namespace

PhysicsService::PhysicsService(World& world, PhysicsSettings settings)
    : owner_(world), physics_(settings) {}

PhysicsService& PhysicsService::Of(World& world) {
  if (PhysicsService* s = world.FindService<PhysicsService>()) return *s;
  return world.AddService<PhysicsService>(world);
}

PhysicsService* PhysicsService::Find(World& world) { return world.FindService<PhysicsService>(); }

bool PhysicsService::LoadSettings(const nlohmann::ordered_json& json) {
  std::string error;
  auto parsed = ParsePhysicsSettings(
      json, [this](std::string_view name) { return owner_.layers().NameToLayer(name); }, error);
  if (!parsed) {
    LogError("[physics] {}", error);
    return false;
  }
  physics_.SetGravity(parsed->gravity);
  physics_.SetCollisionMatrix(parsed->collisions);
  return true;
}

std::uint64_t PhysicsService::OwnerTag(const Component& c) {
  const Handle<Component> h = c.handle();
  return (static_cast<std::uint64_t>(h.generation()) << 32) | h.index();
}

Collider2D* PhysicsService::ColliderOf(std::uint64_t owner) {
  const Handle<Component> h(static_cast<std::uint32_t>(owner & 0xffffffffu),
                            static_cast<std::uint32_t>(owner >> 32));
  // An owner tag may name any component (a body's tag names its Rigidbody2D), so the type is
  // checked, once per concrete type through TypeIds.
  Component* c = h.Get();
  return c ? TypeIds::Cast<Collider2D>(*c, c->typeId()) : nullptr;
}

void PhysicsService::Register(Rigidbody2D& body) {
  const auto h = body.HandleAs<Rigidbody2D>();
  if (std::find(bodies_.begin(), bodies_.end(), h) == bodies_.end()) bodies_.push_back(h);
}

void PhysicsService::Register(Collider2D& collider) {
  if (collider.registered_) return;
  collider.registered_ = true;
  collider.registryIndex_ = colliders_.size();
  colliders_.push_back(collider.HandleAs<Collider2D>());
}

void PhysicsService::Unregister(Collider2D& collider) {
  if (!collider.registered_) return;
  collider.registered_ = false;
  // The slot is emptied, not erased: the list keeps its order (colliders are placed in it, which
  // decides the order of re-made world-side ids) and SyncTransforms closes the gaps.
  const std::size_t i = collider.registryIndex_;
  if (i < colliders_.size() && colliders_[i] == collider.HandleAs<Collider2D>()) colliders_[i] = {};
}

void PhysicsService::Attach(Collider2D& c) {
  GameObject& o = c.gameObject();
  Rigidbody2D* rb = o.GetComponentInParent<Rigidbody2D>();
  if (rb && !physics_.IsValid(rb->body_)) rb = nullptr;
  std::vector<Collider2D::Part> parts = std::move(partScratch_);
  parts.clear();
  c.BuildParts(parts);
  if (!Revive(c, rb, parts)) {
    Detach(c);
    const GameObject* bodyObject = nullptr;
    if (rb) {
      c.body_ = rb->body_;
      c.ownBody_ = false;
      c.bodyOwner_ = rb->HandleAs<Rigidbody2D>();
      bodyObject = &rb->gameObject();
    } else {
      // A collider without a body is static: it gets a body of its own, moved with its object.
      BodyDef d;
      d.type = BodyType::Static;
      d.position = o.Position().xy();
      d.rotation = o.Rotation();
      d.owner = OwnerTag(c);
      c.body_ = physics_.CreateBody(d);
      c.ownBody_ = true;
      c.ownPosition_ = d.position;
      c.ownRotation_ = d.rotation;
    }
    Vec2 offset, scale;
    Placement(c, bodyObject, offset, scale);
    for (auto& part : parts) {
      const ColliderId id = physics_.AddCollider(c.body_, PartDef(c, part, offset, scale));
      if (!id) {
        ReportRefused(c);
        continue;
      }
      c.parts_.push_back(id);
      c.partLayers_.push_back(part.layer);
    }
    c.placedOffset_ = offset;
    c.placedScale_ = scale;
  }
  parts.clear();
  partScratch_ = std::move(parts);
  c.parked_ = false;
  c.placedObjectLayer_ = o.layer();
  c.placedTrigger_ = c.isTrigger;
  c.placedMaterial_ = c.sharedMaterial;
  c.placedExclude_ = c.excludeLayers;
}

ColliderDef PhysicsService::PartDef(const Collider2D& c, Collider2D::Part& part, Vec2 offset, Vec2 scale) {
  ColliderDef def;
  def.shape = std::move(part.shape);
  def.offset = offset;
  def.scale = scale;
  def.isTrigger = c.isTrigger;
  def.material = c.sharedMaterial;
  def.layer = part.layer >= 0 ? part.layer : c.gameObject().layer();
  def.excludeLayers = c.excludeLayers;
  def.owner = OwnerTag(c);
  return def;
}

bool PhysicsService::Revive(Collider2D& c, Rigidbody2D* rb, std::vector<Collider2D::Part>& parts) {
  // A parked collider taken again on the body it left, with pieces of the same count, keeps its
  // world-side ids and storage; each piece gets its definition and serial anew, as if added.
  if (!c.parked_ || parts.size() != c.parts_.size() || !physics_.IsValid(c.body_)) return false;
  if (rb ? (c.ownBody_ || c.body_ != rb->body_) : !c.ownBody_) return false;
  for (ColliderId id : c.parts_)
    if (!physics_.IsValid(id)) return false;
  GameObject& o = c.gameObject();
  if (c.ownBody_) {
    c.ownPosition_ = o.Position().xy();
    c.ownRotation_ = o.Rotation();
    physics_.SetPose(c.body_, c.ownPosition_, c.ownRotation_);
  }
  Vec2 offset, scale;
  Placement(c, rb ? &rb->gameObject() : nullptr, offset, scale);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!physics_.RenewCollider(c.parts_[i], PartDef(c, parts[i], offset, scale))) {
      ReportRefused(c);
    }
    c.partLayers_[i] = parts[i].layer;
  }
  c.placedOffset_ = offset;
  c.placedScale_ = scale;
  return true;
}

std::vector<ContactEvent> PhysicsService::TakeContacts(const Collider2D& c) {
  std::vector<ContactEvent> leaving = std::move(leaveScratch_);
  leaving.clear();
  for (ColliderId id : c.parts_) physics_.EndTouching(id, leaving);
  return leaving;
}

void PhysicsService::DeliverLeaving(const Collider2D& c, std::vector<ContactEvent> leaving) {
  // Whoever this collider touched hears it leave now, while it can still be named: a pooled
  // or destroyed object ends its contacts with an Exit on the other side.
  const std::uint64_t self = OwnerTag(c);
  for (const ContactEvent& e : leaving) Deliver(e, e.ownerA == self ? 1 : 0);
  leaving.clear();
  leaveScratch_ = std::move(leaving);
}

void PhysicsService::Park(Collider2D& c) {
  if (c.parked_) return;
  std::vector<ContactEvent> leaving = TakeContacts(c);
  for (ColliderId id : c.parts_) physics_.SetColliderEnabled(id, false);
  c.parked_ = true;
  DeliverLeaving(c, std::move(leaving));
}

void PhysicsService::Detach(Collider2D& c) {
  std::vector<ContactEvent> leaving = TakeContacts(c);
  for (ColliderId id : c.parts_) physics_.RemoveCollider(id);
  c.parts_.clear();
  c.partLayers_.clear();
  if (c.ownBody_) physics_.DestroyBody(c.body_);
  c.body_ = {};
  c.ownBody_ = false;
  c.bodyOwner_ = {};
  c.parked_ = false;
  DeliverLeaving(c, std::move(leaving));
}

void PhysicsService::Reshape(Collider2D& c) {
  std::vector<Collider2D::Part> parts;
  c.BuildParts(parts);
  if (parts.size() != c.parts_.size()) {
    Attach(c);
    return;
  }
  // Same pieces, new geometry: the ids (and so the order of queries) stay.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    physics_.SetShape(c.parts_[i], parts[i].shape, c.placedOffset_);
    if (parts[i].layer != c.partLayers_[i]) {
      physics_.SetLayer(c.parts_[i], parts[i].layer >= 0 ? parts[i].layer : c.gameObject().layer());
      c.partLayers_[i] = parts[i].layer;
    }
  }
}

void PhysicsService::Place(Collider2D& c) {
  if (!physics_.IsValid(c.body_)) {
    // Its body went away: the Rigidbody2D it moved with was destroyed.
    Attach(c);
    return;
  }
  if (c.GeometryChanged()) Reshape(c);
  GameObject& o = c.gameObject();
  if (c.ownBody_) {
    const Vec2 p = o.Position().xy();
    const float r = o.Rotation();
    if (p != c.ownPosition_ || r != c.ownRotation_) {
      physics_.SetPose(c.body_, p, r);
      c.ownPosition_ = p;
      c.ownRotation_ = r;
    }
  }
  const GameObject* bodyObject = nullptr;
  if (!c.ownBody_) {
    if (Rigidbody2D* rb = c.attachedRigidbody()) bodyObject = &rb->gameObject();
  }
  Vec2 offset, scale;
  Placement(c, bodyObject, offset, scale);
  if (offset != c.placedOffset_ || scale != c.placedScale_) {
    for (std::size_t i = 0; i < c.parts_.size(); ++i) {
      const ColliderDef* def = physics_.GetColliderDef(c.parts_[i]);
      if (!def) continue;
      if (scale != c.placedScale_) physics_.SetScale(c.parts_[i], scale);
      if (offset != c.placedOffset_) physics_.SetShape(c.parts_[i], ColliderShape(def->shape), offset);
    }
    c.placedOffset_ = offset;
    c.placedScale_ = scale;
  }
  if (o.layer() != c.placedObjectLayer_) {
    for (std::size_t i = 0; i < c.parts_.size(); ++i) {
      if (c.partLayers_[i] < 0) physics_.SetLayer(c.parts_[i], o.layer());
    }
    c.placedObjectLayer_ = o.layer();
  }
  if (c.isTrigger != c.placedTrigger_) {
    for (ColliderId id : c.parts_) physics_.SetTrigger(id, c.isTrigger);
    c.placedTrigger_ = c.isTrigger;
  }
  if (!(c.sharedMaterial == c.placedMaterial_)) {
    for (ColliderId id : c.parts_) physics_.SetMaterial(id, c.sharedMaterial);
    c.placedMaterial_ = c.sharedMaterial;
  }
  if (c.excludeLayers != c.placedExclude_) {
    for (ColliderId id : c.parts_) physics_.SetExcludeLayers(id, c.excludeLayers);
    c.placedExclude_ = c.excludeLayers;
  }
}

void PhysicsService::SyncTransforms() {
  // Gone bodies are dropped in the same pass that moves the rest; nothing here registers or
  // unregisters a body.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody2D* rb = bodies_[i].Get();
    if (!rb) continue;
    bodies_[kept++] = bodies_[i];
    if (!rb->isActiveAndEnabled() || !physics_.IsValid(rb->body_)) continue;
    rb->ApplyAuthored(physics_);
    // One walk up the parents for both.
    const WorldPose pose = rb->gameObject().Pose();
    const Vec2 p = pose.position.xy();
    const float r = pose.rotation;
    if (p != rb->syncedPosition_ || r != rb->syncedRotation_) {
      physics_.SetPose(rb->body_, p, r);
      rb->syncedPosition_ = p;
      rb->syncedRotation_ = r;
    }
  }
  bodies_.resize(kept);
  // A copy of the live ones, as Place may re-attach, whose leaving callbacks may enable or
  // disable colliders (and so register or unregister them).
  std::vector<Handle<Collider2D>> colliders = std::move(placeScratch_);
  colliders.clear();
  kept = 0;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    Collider2D* c = colliders_[i].Get();
    if (!c) continue;
    c->registryIndex_ = kept;
    colliders_[kept++] = colliders_[i];
    colliders.push_back(colliders_[i]);
  }
  colliders_.resize(kept);
  for (const auto& h : colliders) {
    if (Collider2D* c = h.Get(); c && c->isActiveAndEnabled()) Place(*c);
  }
  placeScratch_ = std::move(colliders);
}

void PhysicsService::FixedStep() {
  physics_.SetPlatformLayer(owner_.layers().NameToLayer(kPlatformLayerName));
  SyncTransforms();
  physics_.Step(owner_.time().fixedDeltaTime);
  PullPoses();
  Dispatch();
}

void PhysicsService::PullPoses() {
  for (const auto& h : bodies_) {
    Rigidbody2D* rb = h.Get();
    if (!rb || !rb->isActiveAndEnabled()) continue;
    Vec2 p;
    float r = 0;
    if (!physics_.GetSteppedPose(rb->body_, p, r)) continue;
    // The transform holds the synced pose (SyncTransforms pushed any code move before the step):
    // a body the step left where it was (a walker at rest, a sleeper) needs no write.
    if (p == rb->syncedPosition_ && (rb->fixedRotation || r == rb->syncedRotation_)) continue;
    GameObject& o = rb->gameObject();
    o.SetPosition(Vec3(p.x, p.y, o.Position().z));
    if (!rb->fixedRotation) o.SetRotation(r);
    // Read back what the transform holds, so rounding through parents is not taken for a move.
    const WorldPose pose = o.Pose();
    rb->syncedPosition_ = pose.position.xy();
    rb->syncedRotation_ = pose.rotation;
  }
}

void PhysicsService::Dispatch() {
  // A copy, as callbacks may change the world's events; assigning element by element into the
  // kept buffer, never shrinking it, reuses the point lists too.
  std::vector<ContactEvent> events = std::move(eventScratch_);
  const std::span<const ContactEvent> now = physics_.contactEvents();
  if (events.size() < now.size()) events.resize(now.size());
  for (std::size_t i = 0; i < now.size(); ++i) events[i] = now[i];
  for (const ContactEvent& e : std::span<const ContactEvent>(events.data(), now.size())) {
    // A pair whose collider left the world was ended when it left (see Detach).
    if (e.phase == ContactPhase::Exit && (!physics_.IsValid(e.a) || !physics_.IsValid(e.b))) {
      continue;
    }
    Deliver(e, 0);
    Deliver(e, 1);
  }
  eventScratch_ = std::move(events);
}

void PhysicsService::Deliver(const ContactEvent& e, int side) {
  Collider2D* self = ColliderOf(side == 0 ? e.ownerA : e.ownerB);
  Collider2D* other = ColliderOf(side == 0 ? e.ownerB : e.ownerA);
  if (!self || !other || !self->gameObject().activeInHierarchy()) return;
  const Handle<Collider2D> otherHandle = TypedHandle(*other);
  const std::uint8_t hook = HookOf(e);

  Handle<GameObject> targets[2] = {self->objectHandle(), {}};
  if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->objectHandle() != targets[0]) {
    targets[1] = rb->objectHandle();
  }
  // Most of what touches (a crowd on the floor) has nobody listening: the collision is built
  // only for an event someone hears.
  Collision2D collision = std::move(collisionScratch_);
  bool built = false;
  std::vector<Handle<Component>> receivers = std::move(receiverScratch_);
  for (const auto& target : targets) {
    GameObject* o = target.Get();
    if (!o) continue;
    receivers.clear();
    for (const auto& c : o->components())
      if (c->contactHooks() & hook) receivers.push_back(c->handle());
    if (receivers.empty()) continue;
    if (!built && !e.trigger) {
      collision.contacts.clear();
      collision.collider = otherHandle;
      collision.otherCollider = TypedHandle(*self);
      Rigidbody2D* rb = other->attachedRigidbody();
      collision.rigidbody = rb ? TypedHandle(*rb) : Handle<Rigidbody2D>();
      // Event normals point from a to b; the receiver wants them from the other toward it.
      const Vec2 n = side == 0 ? -e.normal : e.normal;
      for (const Vec2& p : e.points) collision.contacts.push_back({p, n});
      collision.relativeVelocity = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
    }
    built = true;
    for (const auto& rh : receivers) {
      Component* c = rh.Get();
      // The other side may be gone by now (a callback destroyed it).
      const Collider2D* otherNow = otherHandle.Get();
      if (!c || !otherNow || !c->isActiveAndEnabled()) continue;
      switch (hook) {
        case kTriggerEnterHook:
          Call(*c, "OnTriggerEnter2D", [&](Component& k) { k.OnTriggerEnter2D(*otherNow); });
          break;
        case kTriggerStayHook:
          Call(*c, "OnTriggerStay2D", [&](Component& k) { k.OnTriggerStay2D(*otherNow); });
          break;
        case kTriggerExitHook:
          Call(*c, "OnTriggerExit2D", [&](Component& k) { k.OnTriggerExit2D(*otherNow); });
          break;
        case kCollisionEnterHook:
          Call(*c, "OnCollisionEnter2D", [&](Component& k) { k.OnCollisionEnter2D(collision); });
          break;
        case kCollisionStayHook:
          Call(*c, "OnCollisionStay2D", [&](Component& k) { k.OnCollisionStay2D(collision); });
          break;
        case kCollisionExitHook:
          Call(*c, "OnCollisionExit2D", [&](Component& k) { k.OnCollisionExit2D(collision); });
          break;
      }
    }
  }
  receiverScratch_ = std::move(receivers);
  collisionScratch_ = std::move(collision);
}

}  // namespace engine::physics
