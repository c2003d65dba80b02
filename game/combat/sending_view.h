#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/uuid.h"

namespace game {

/// The object's view to send on: its own, when there is a room to send to.
inline engine::net::NetworkView* SendingView(const engine::GameObject& object) {
  auto* view = object.TryGet<engine::net::NetworkView>();
  auto* service = engine::net::NetworkService::Current();
  return view && view->isMine() && service && service->client().InRoom() ? view : nullptr;
}

/// As SendingView, for a call to the others only: null offline too, where there are no others
/// and the call would go nowhere, so that a hot caller skips building its payload.
inline engine::net::NetworkView* SendingViewToOthers(const engine::GameObject& object) {
  auto* view = SendingView(object);
  return view && !engine::net::NetworkService::Current()->client().IsOfflineMode() ? view : nullptr;
}

/// The identity argument of a call on the object's own view: empty, since the view already
/// names the object and its receivers act on the component that takes the call.
inline const std::string kOwnViewIdentity;

/// The object's `UUID` ID, or "" when it has none, without a copy: good while the object lives
/// and keeps its id.
inline const std::string& IdentityRefOf(const engine::GameObject& object) {
  static const std::string kNone;
  const auto* id = object.TryGet<UUID>();
  return id ? id->ID() : kNone;
}

/// The object's `UUID` ID, or "" when it has none.
inline std::string IdentityOf(const engine::GameObject& object) { return IdentityRefOf(object); }

}  // namespace game
