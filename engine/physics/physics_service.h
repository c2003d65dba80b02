#pragma once
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/contact_event.h"
#include "engine/physics/physics_world.h"

namespace engine {
class World;
class Component;
}  // namespace engine

namespace engine::physics {

class Collider2D;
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
  void Attach(Collider2D& collider);
  void Detach(Collider2D& collider);
  void Place(Collider2D& collider);
  /// Builds a collider's geometry again, keeping its world-side ids where the pieces match.
  void Reshape(Collider2D& collider);

 private:
  friend class Physics2D;
  void PullPoses();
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
  std::vector<ContactEvent> eventScratch_;
  std::vector<Handle<Component>> receiverScratch_;
  Collision2D collisionScratch_;
  std::vector<QueryHit> hitScratch_;  // raw hits of Physics2D's filling queries
  std::vector<QueryHit> endHitScratch_;  // and the second list of a query that gives two
};

}  // namespace engine::physics
