#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_ids.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

class Collider2D;

enum class ForceMode2D {
  Force,    ///< continuous, N, for the next step
  Impulse,  ///< instantaneous, N s
};

/// A physics body on its object. The colliders on the object and its children move with it.
/// The object's transform is pushed to the body before each physics step when code moved it,
/// and the body's pose is written back to the transform after the step.
class Rigidbody2D : public Component {
 public:
  // Authored; changes made directly to these reach the body before the next step.
  BodyType bodyType = BodyType::Dynamic;
  /// kg; 1 by default, which is what character bodies use (jumps add their speed as impulse).
  float mass = 1.0f;
  float gravityScale = 1.0f;
  /// Linear damping, 1/s.
  float linearDrag = 0.0f;
  bool fixedRotation = false;
  /// Continuous collision against other moving bodies (small, fast bodies); read when the
  /// body is made.
  bool continuous = false;
  /// Only looked at, never simulated (see BodyDef::queryOnly): moved by its transform, found
  /// by queries, touching nothing. Read when the body is made.
  bool queryOnly = false;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void SetGravityScale(float scale);
  void SetLinearDrag(float drag);
  void SetMass(float kg);
  void SetBodyType(BodyType type);
  /// The body's position (the object's, as of the last step or teleport).
  Vec2 position() const;
  /// Moves the object and its body at once; queries made right after see the new place.
  void Teleport(Vec2 position);
  /// The body's colliders pass through one-way platforms for `seconds` of game time. The time
  /// is kept by the physics world, so it ends even if this object is disabled, pooled or
  /// destroyed meanwhile.
  void DropThroughPlatforms(float seconds);
  bool isDroppingThroughPlatforms() const;
  bool IsSleeping() const;
  void WakeUp();

  /// The body in the physics world; invalid before the component is first enabled.
  BodyId bodyId() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsService;
  PhysicsWorld* physics() const;
  /// Gives the body the authored fields changed since the last call; the step passes its
  /// world, the setters look it up.
  void ApplyAuthored(PhysicsWorld& world);
  void ApplyAuthored();

  BodyId body_;
  // What the body was last given or read back, to see what code changed since.
  Vec2 syncedPosition_;
  float syncedRotation_ = 0;
  BodyType appliedType_ = BodyType::Dynamic;
  float appliedMass_ = 0, appliedGravity_ = 0, appliedDrag_ = 0;
  bool appliedFixed_ = false;
  std::vector<Collider2D*> colliderScratch_;  // empty between calls of OnEnable
};

}  // namespace engine::physics
