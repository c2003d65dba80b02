#pragma once
#include "engine/core/world.h"
#include "engine/net/network_service.h"

namespace game {

/// The World's room-service client, added on first use.
inline engine::net::NetworkService& NetworkServiceOf(engine::World& world) {
  if (auto* s = world.FindService<engine::net::NetworkService>()) return *s;
  return world.AddService<engine::net::NetworkService>(world);
}

/// Destroys a network object on every client. The room service removes the whole tree above
/// a view, so the object leaves its parent first: a pooled object or the local character
/// must not take its pool or its holder with it.
inline bool DestroyNetworkObject(engine::World& world, engine::GameObject& object) {
  object.SetParent(nullptr);
  return NetworkServiceOf(world).Destroy(object);
}

}  // namespace game
