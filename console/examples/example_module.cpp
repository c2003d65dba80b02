/*
 * Describes the example types to the reflection registry and exposes some of their members to the
 * console through the registrar. For CommandExample and ExampleCmd the recorded type is passed on
 * to Commands, where console names are attached to functions given as template arguments.
 * Quaternion is recorded before RigidBody3D, which has a field of that type.
 */
#include "console/examples/example_module.h"

#include "console/command_registrar.h"
#include "console/debug_info_attribute.h"
#include "console/examples/command_example.h"
#include "console/examples/example_cmd.h"
#include "console/examples/rigid_body_3d.h"

namespace console::examples {

void RegisterExampleCommands(CommandRegistrar& registrar) {
  auto& registry = registrar.registry();
  registry.Record<Quaternion>("Quaternion", "examples.Quaternion")
      .Field("x", &Quaternion::x)
      .Field("y", &Quaternion::y)
      .Field("z", &Quaternion::z)
      .Field("w", &Quaternion::w);
  registry.Component<RigidBody3D>("RigidBody3D", "examples.RigidBody3D")
      .Field("mass", &RigidBody3D::mass)
      .Field("useGravity", &RigidBody3D::useGravity)
      .Field("velocity", &RigidBody3D::velocity)
      .Field("rotation", &RigidBody3D::rotation)
      .Method("AddImpulse", &RigidBody3D::AddImpulse, {"impulse"});
  // These marks are what DebugHelper looks for: health gets a row in #ff0000, name keeps the
  // default #ffffff, and Do has no row.
  registry.Record<MyClass>("MyClass", "examples.MyClass")
      .Field("health", &MyClass::health, {DebugInfoAttribute("health", "#ff0000")})
      .Field("name", &MyClass::name, {DebugInfoAttribute("name")})
      .Method("Do", &MyClass::Do);

  registrar.Commands(registry.Record<CommandExample>("CommandExample", "examples.CommandExample"))
      .Variable<&CommandExample::myObject>("myObject", CommandPropertyAttribute("myObj"))
      .Command<&CommandExample::Print>("Print", CommandAttribute("print"), {"value"})
      .Command<&CommandExample::Add>("Add", CommandAttribute("add"), {"a", "b"})
      .Command<&CommandExample::printType>("printType", CommandAttribute(), {"value"})
      .Parser<&CommandExample::TryParseVector2>(CommandValueParserAttribute(typeid(engine::Vec2), "pos2"))
      .Parser<&CommandExample::TryParseVector3>(CommandValueParserAttribute(typeid(engine::Vec3), "v3"));

  // Members recorded on the component act on one ExampleCmd object, while the static pair
  // GetInstance and SetInstance backs player. The pos property goes through lambdas that call the
  // component's pos and SetPos methods.
  registrar
      .Commands(registry.Component<ExampleCmd>("ExampleCmd", "examples.ExampleCmd")
                    .Property<engine::Vec3>(
                        "pos", [](const ExampleCmd& c) { return c.pos(); },
                        [](ExampleCmd& c, engine::Vec3 p) { c.SetPos(p); })
                    .Method("Jump", &ExampleCmd::Jump, {"value"}))
      .Property<&ExampleCmd::GetInstance, &ExampleCmd::SetInstance>("Instance", CommandPropertyAttribute("player"))
      .Private();
}

}  // namespace console::examples
