#pragma once

namespace engine {
class World;
namespace reflect {
class Registry;
}
}  // namespace engine

namespace game {

/// Registers the components of the networking and core services with a World's registry,
/// so templates and scenes can name them.
void RegisterCoreTypes(engine::reflect::Registry& registry);

/// Adds the World services of the core (network client, identity index, event receivers,
/// manager instances, run statics) unless present. Services must exist before
/// the frame runs: one added while the World walks its services would break that walk, and
/// the network dispatches into these from inside it. Called by `NetworkManager` when it wakes.
void AddCoreServices(engine::World& world);

}  // namespace game
