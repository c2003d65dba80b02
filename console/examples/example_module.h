#pragma once
#include "console/command_catalog.h"

namespace console::examples {

/// The command module of the examples: MyClass, CommandExample (print, add, printType, the pos2
/// and v3 parsers, myObj), ExampleCmd (player) and its RigidBody3D.
void RegisterExampleCommands(CommandRegistrar& registrar);

}  // namespace console::examples
