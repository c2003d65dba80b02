/*
 * Points the path graph movers on this object at the players, renewing the assignment about once a
 * second of physics time. Movers are held by handle, so one destroyed later is skipped.
 */
#include "game/combat/astar_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/graph_mover.h"
#include "engine/nav/nav_service.h"
#include "game/core/network_manager.h"

namespace game {

void AStarHandler::Start() {
  graphMovers.clear();
  for (auto* mover : gameObject().GetComponents<engine::nav::GraphMover>())
    graphMovers.push_back(mover->HandleAs<engine::nav::GraphMover>());
  if (auto* nav = engine::nav::NavService::Find(world())) nav->logResults = false;
}

void AStarHandler::FixedUpdate() {
  // The timer starts at 0, so the first step assigns targets at once; at a 0.02 s step the next
  // follows about 50 steps later.
  if (updateTimer <= 0) {
    Retarget();
    updateTimer = kUpdateInterval;
  }
  updateTimer -= world().time().fixedDeltaTime;
}

void AStarHandler::Retarget() {
  const engine::GameObject* mine = NetworkManager::GetMinePlayer();
  const engine::Handle<engine::GameObject> fallback = mine ? mine->handle() : gameObject().handle();
  // Resetting every mover first brings one whose player has left back to the fallback.
  for (auto h : graphMovers)
    if (engine::nav::GraphMover* mover = h.Get()) mover->target = fallback;
  if (!mine) return;
  // Mover 0 always keeps the local player; mover k takes the k-th other player.
  std::size_t k = 1;
  NetworkManager::ForEachPlayer([&](const engine::GameObject& other) {
    if (k < graphMovers.size())
      if (engine::nav::GraphMover* mover = graphMovers[k].Get()) mover->target = other.handle();
    ++k;
  });
}

}  // namespace game
