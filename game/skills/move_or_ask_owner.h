#pragma once
#include <utility>

#include "engine/core/game_object.h"
#include "engine/net/network_view.h"
#include "game/combat/acts_here.h"

namespace game {

/// Moves `target` by `move` when this client owns it. A copy owned elsewhere would be put back
/// by its owner's next update, so its owner is asked instead, by `call` with `args` on the
/// target's view. A synced clip asks nothing: it plays on every client, and each moves what it
/// owns from its own copy of the skill, so asking too would move a target twice.
template <class Move, class... A>
void MoveOrAskOwner(engine::GameObject& target, bool isSync, const char* call, Move move, A&&... args) {
  if (ActsHere(target)) {
    move(target);
    return;
  }
  if (isSync) return;
  if (auto* view = target.TryGet<engine::net::NetworkView>())
    view->RPC(call, engine::net::CallTarget::All, std::forward<A>(args)...);
}

}  // namespace game
