/*
 * Bridges console calls to a scene component: Start publishes the component's handle in the
 * World's ExampleState, where GetInstance reads it, and the other methods act on its game object.
 */
#include "console/examples/example_cmd.h"

#include <stdexcept>

#include "console/examples/example_state.h"
#include "console/examples/rigid_body_3d.h"
#include "engine/core/world.h"

namespace console::examples {

void ExampleCmd::Start() { SetInstance(HandleAs<ExampleCmd>()); }

engine::Vec3 ExampleCmd::pos() const { return gameObject().Position(); }

void ExampleCmd::SetPos(engine::Vec3 position) { gameObject().SetPosition(position); }

void ExampleCmd::Jump(float value) {
  RigidBody3D* body = gameObject().TryGet<RigidBody3D>();
  if (body == nullptr) throw std::runtime_error("ExampleCmd.Jump needs a RigidBody3D on " + gameObject().Path());
  body->AddImpulse({0, value, 0});
  // Draws three values from the World's random generator, so each successful jump advances it.
  body->rotation = Quaternion::Random(world().random());
}

engine::Handle<ExampleCmd> ExampleCmd::GetInstance() { return ExampleState::Current().instance; }

void ExampleCmd::SetInstance(engine::Handle<ExampleCmd> instance) { ExampleState::Current().instance = instance; }

}  // namespace console::examples
