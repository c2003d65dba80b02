#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

/// The path an enemy follows and its upkeep: a new request once the last one has finished and
/// is at least 1 s old; an answer with an error leaves the previous path in use. The answer
/// reaches the state through a shared block, so a callback never holds the task itself.
class EnemyPath {
 public:
  static constexpr double kRequestInterval = 1.0;

  struct State {
    std::vector<engine::Vec3> waypoints;
    bool hasPath = false;
    int currentWaypoint = 0;
  };

  /// Requests a path from `from` to `to` through the object's PathRequester when one is due.
  void Upkeep(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to);
  /// Drops the pending request and the path: a reused enemy starts afresh.
  void Reset(engine::GameObject& object);

  bool hasPath() const { return state_->hasPath; }
  /// Whether `currentWaypoint` is past the last waypoint.
  bool pastEnd() const { return state_->currentWaypoint >= static_cast<int>(state_->waypoints.size()); }
  engine::Vec3 waypoint() const { return state_->waypoints[state_->currentWaypoint]; }
  int& currentWaypoint() { return state_->currentWaypoint; }
  const std::vector<engine::Vec3>& waypoints() const { return state_->waypoints; }

  double pathStartTime = -kRequestInterval;

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace game
