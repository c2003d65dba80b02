#pragma once

namespace engine::reflect {
class Registry;
}

namespace game {

/// Registers the components of the networking and core services with a World's registry,
/// so templates and scenes can name them.
void RegisterCoreTypes(engine::reflect::Registry& registry);

}  // namespace game
