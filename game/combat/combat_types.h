#pragma once

namespace engine::reflect {
class Registry;
}
namespace engine::net {
class NetworkService;
}

namespace game {

/// Registers the combat records, enums and components with a World's registry, once; templates,
/// data assets and the console read them through it. A second call does nothing.
void RegisterCombatTypes(engine::reflect::Registry& registry);

/// Declares the remote calls that combat components receive to a World's network service.
void RegisterCombatRemoteCalls(engine::net::NetworkService& service);

}  // namespace game
