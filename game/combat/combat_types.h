#pragma once

namespace engine::reflect {
class Registry;
}

namespace game {

/// Registers the combat records, enums and components with a World's registry, once; templates,
/// data assets and the console read them through it. A second call does nothing.
void RegisterCombatTypes(engine::reflect::Registry& registry);

}  // namespace game
