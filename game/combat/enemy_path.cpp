/*
 * Keeps an enemy's path fresh by asking the object's PathRequester for a new one at intervals.
 * Upkeep first takes a waiting answer, then sends the next request; the number in request_ links
 * the two.
 */
#include "game/combat/enemy_path.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/path_requester.h"

namespace game {

engine::nav::PathRequester* EnemyPath::Requester(engine::GameObject& object) {
  if (auto* known = requester_.Get(); known && !known->isDestroyPending() && &known->gameObject() == &object)
    return known;
  auto* found = object.TryGet<engine::nav::PathRequester>();
  requester_ = found ? found->HandleAs<engine::nav::PathRequester>() : engine::Handle<engine::nav::PathRequester>();
  return found;
}

void EnemyPath::Upkeep(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to) {
  auto* requester = Requester(object);
  if (requester && request_ != 0 && requester->TakePath(request_, answer_)) {
    request_ = 0;
    if (answer_.error.empty()) {
      // Swapped, not copied: the old path's buffer takes the next answer.
      std::swap(waypoints_, answer_.waypoints);
      hasPath_ = true;
      currentWaypoint_ = 0;
    }
  }
  const double now = object.world().time().fixedTime;
  // The time is stamped only when a request goes out, so a step that finds the requester busy
  // tries again on the next.
  if (now - pathStartTime < kRequestInterval) return;
  if (!requester || !requester->IsFinished()) return;
  pathStartTime = now;
  request_ = requester->RequestPath(from, to);
}

void EnemyPath::Reset(engine::GameObject& object) {
  if (auto* requester = Requester(object)) requester->Cancel();
  waypoints_.clear();
  hasPath_ = false;
  currentWaypoint_ = 0;
  request_ = 0;
  // Back-dated by one interval so that the next Upkeep need not wait for one.
  pathStartTime = -kRequestInterval;
}

}  // namespace game
