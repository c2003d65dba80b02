#pragma once
#include "engine/core/game_object.h"
#include "engine/net/network_view.h"

namespace game {

/// Whether this client runs the object's combat: it owns the object's view, or the object has
/// none (a local object, as in a bare test World).
inline bool ActsHere(const engine::GameObject& object) {
  const auto* view = object.TryGet<engine::net::NetworkView>();
  return !view || view->isMine();
}

}  // namespace game
