#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/contact_event.h"
#include "engine/physics/physics_world.h"

namespace engine {
class World;
class Component;
}  // namespace engine

namespace engine::physics {

class Rigidbody2D;

/// The physics of one World. Each fixed step, after the components' FixedUpdate: transforms
/// that code moved are pushed to their bodies, the world steps, poses are written back to the
/// transforms, then trigger and collision callbacks run on the objects' components (Enter, Stay
/// every step while touching, Exit). One-way platforms are the colliders on the layer named
/// "Platform".
class PhysicsService : public Service {
 public:
  explicit PhysicsService(World& world, PhysicsSettings settings = {});

  /// The service of `world`, added on first use.
  static PhysicsService& Of(World& world);
  /// The service of `world` if it has one.
  static PhysicsService* Find(World& world);

  PhysicsWorld& world() { return physics_; }
  const PhysicsWorld& world() const { return physics_; }

  /// Applies the physics settings asset (see ParsePhysicsSettings), with layer names from the
  /// World's layer table. Bad input is logged and changes nothing; returns false then.
  bool LoadSettings(const nlohmann::ordered_json& json);

  void FixedStep() override;
  /// Pushes transforms that code moved, and authored changes, to the world now.
  void SyncTransforms();

  /// The collider component behind a world-side owner tag, or null.
  static Collider2D* ColliderOf(std::uint64_t owner);
  static std::uint64_t OwnerTag(const Component& c);

  // Used by the components.
  void Register(Rigidbody2D& body);
  void Register(Collider2D& collider);
  void Unregister(Collider2D& collider);
  /// Puts a collider in the world, on its Rigidbody2D's body or a static body of its own. A
  /// parked collider taken again on the same body with as many pieces keeps its world-side ids.
  void Attach(Collider2D& collider);
  /// Takes a collider out of the world for good, ending its contacts.
  void Detach(Collider2D& collider);
  /// Takes a disabled collider out of the simulation and the queries, ending its contacts, but
  /// keeps its pieces for the next Attach: pooled shots are parked and taken again often.
  void Park(Collider2D& collider);
  void Place(Collider2D& collider);
  /// Builds a collider's geometry again, keeping its world-side ids where the pieces match.
  void Reshape(Collider2D& collider);

 private:
  friend class Physics2D;
  void PullPoses();
  /// Attach's path for a parked collider that can keep its pieces; false when it cannot.
  bool Revive(Collider2D& collider, Rigidbody2D* body, std::vector<Collider2D::Part>& parts);
  /// The world-side definition of one piece; takes the piece's shape.
  static ColliderDef PartDef(const Collider2D& collider, Collider2D::Part& part, Vec2 offset, Vec2 scale);
  /// The pairs the collider touches, ended, in a buffer for DeliverLeaving to give back.
  std::vector<ContactEvent> TakeContacts(const Collider2D& collider);
  void DeliverLeaving(const Collider2D& collider, std::vector<ContactEvent> leaving);
  void Dispatch();
  /// Runs one event's callbacks on one side (0: collider a receives, 1: b receives).
  void Deliver(const ContactEvent& e, int side);

  World& owner_;
  PhysicsWorld physics_;
  std::vector<Handle<Rigidbody2D>> bodies_;
  std::vector<Handle<Collider2D>> colliders_;
  // Buffers kept between steps so a step allocates nothing once warm. Each is taken (moved out)
  // while in use, so a nested call made from a callback simply starts with a fresh one.
  std::vector<Handle<Collider2D>> placeScratch_;
  std::vector<Collider2D::Part> partScratch_;
  std::vector<ContactEvent> leaveScratch_;
  std::vector<ContactEvent> eventScratch_;
  std::vector<Handle<Component>> receiverScratch_;
  Collision2D collisionScratch_;
  std::vector<QueryHit> hitScratch_;  // raw hits of Physics2D's filling queries
  std::vector<QueryHit> endHitScratch_;  // and the second list of a query that gives two
};

}  // namespace engine::physics
