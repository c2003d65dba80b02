#pragma once
#include <utility>

#include "engine/core/game_object.h"
#include "engine/net/network_view.h"
#include "game/combat/acts_here.h"
#include "game/skills/time_line_model.h"

namespace game {

/// Moves `target` by `move` when this client owns it. A copy owned elsewhere would be put back
/// by its owner's next update, so its owner is asked instead, by `call` with `args` on the
/// target's view, and only from the client that runs the skill: a replay asks nothing, the
/// skill's owner has asked already.
template <class Move, class... A>
void MoveOrAskOwner(engine::GameObject& target, const TimeLineModel& context, const char* call, Move move,
                    A&&... args) {
  if (ActsHere(target)) {
    move(target);
    return;
  }
  const engine::GameObject* timeline = context.objectHandle().Get();
  if (timeline && !ActsHere(*timeline)) return;
  if (auto* view = target.TryGet<engine::net::NetworkView>())
    view->RPC(call, engine::net::CallTarget::All, std::forward<A>(args)...);
}

}  // namespace game
