/*
 * Turns impulses and gravity into velocity, and velocity into movement of the game object once per
 * fixed step.
 */
#include "console/examples/rigid_body_3d.h"

#include "engine/core/world.h"

namespace console::examples {

void RigidBody3D::AddImpulse(engine::Vec3 impulse) {
  // A mass of zero or less gives an inverse of 0, so impulses have no effect; impulse 5 on mass 2
  // adds 2.5.
  const float inverseMass = mass > 0 ? 1 / mass : 0;
  velocity = {velocity.x + impulse.x * inverseMass, velocity.y + impulse.y * inverseMass,
              velocity.z + impulse.z * inverseMass};
}

void RigidBody3D::FixedUpdate() {
  const float dt = world().time().fixedDeltaTime;
  if (useGravity) velocity.y += kGravity * dt;
  engine::GameObject& object = gameObject();
  const engine::Vec3 p = object.Position();
  object.SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z + velocity.z * dt});
}

}  // namespace console::examples
