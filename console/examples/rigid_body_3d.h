#pragma once
#include "console/examples/quaternion.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace console::examples {

/// A small 3D rigid body for the console's example component: it takes impulses, falls under
/// gravity and carries a 3D rotation. Each fixed step moves its object by the velocity; the world
/// has no 3D colliders, so nothing stops it.
class RigidBody3D : public engine::Component {
 public:
  static constexpr float kGravity = -9.81f;  ///< m/s^2 along y

  /// Changes the velocity by impulse / mass (N s over kg).
  void AddImpulse(engine::Vec3 impulse);
  void FixedUpdate() override;

  float mass = 1;
  bool useGravity = true;
  engine::Vec3 velocity;
  Quaternion rotation;
};

}  // namespace console::examples
