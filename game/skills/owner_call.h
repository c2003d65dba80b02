#pragma once
#include <utility>

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"

namespace game {

/// Sends a call to all clients on the entity's view, so that its owner acts on it; outside a
/// room (or for an object without a view) the receiver on the entity is called at once.
template <class H, class... P, class... A>
void CallOnOwner(engine::GameObject& entity, const char* name, void (H::*receiver)(P...), A&&... args) {
  auto* view = entity.TryGet<engine::net::NetworkView>();
  auto* service = engine::net::NetworkService::Current();
  if (view && service && service->client().InRoom()) {
    view->RPC(name, engine::net::CallTarget::All, std::forward<A>(args)...);
    return;
  }
  if (auto* handler = entity.TryGet<H>()) (handler->*receiver)(std::forward<A>(args)...);
}

}  // namespace game
