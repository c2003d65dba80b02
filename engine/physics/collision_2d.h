#pragma once
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace engine::physics {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
  Vec2 point;
  /// Points from the other collider toward the receiving one.
  Vec2 normal;
};

/// What a collision callback receives.
struct Collision2D {
  /// The other collider.
  Handle<Collider2D> collider;
  /// The receiving collider.
  Handle<Collider2D> otherCollider;
  /// The other collider's body, if it has one.
  Handle<Rigidbody2D> rigidbody;
  /// Empty on exit.
  std::vector<ContactPoint2D> contacts;
  /// Velocity of the other body relative to the receiving one.
  Vec2 relativeVelocity;

  /// The other collider's object, or null if it is gone.
  GameObject* gameObject() const;
};

}  // namespace engine::physics
