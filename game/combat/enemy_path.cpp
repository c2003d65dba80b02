#include "game/combat/enemy_path.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/path_requester.h"

namespace game {

void EnemyPath::Upkeep(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to) {
  const double now = object.world().time().fixedTime;
  if (now - pathStartTime < kRequestInterval) return;
  auto* requester = object.TryGet<engine::nav::PathRequester>();
  if (!requester || !requester->IsFinished()) return;
  pathStartTime = now;
  std::weak_ptr<State> state = state_;
  requester->RequestPath(from, to, [state](const engine::nav::Path& path) {
    auto s = state.lock();
    if (!s || !path.error.empty()) return;
    s->waypoints = path.waypoints;
    s->hasPath = true;
    s->currentWaypoint = 0;
  });
}

void EnemyPath::Reset(engine::GameObject& object) {
  if (auto* requester = object.TryGet<engine::nav::PathRequester>()) requester->Cancel();
  *state_ = State{};
  pathStartTime = -kRequestInterval;
}

}  // namespace game
