#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/nav/path.h"

namespace engine {
class GameObject;
}

namespace engine::nav {
class PathRequester;
}

namespace game {

/// The path an enemy follows and its upkeep: a new request once the last one has finished and
/// is at least 1 s old; an answer with an error leaves the previous path in use. The answer
/// waits in the object's PathRequester until the next upkeep takes it, so nothing outside
/// the task refers to it.
class EnemyPath {
 public:
  static constexpr double kRequestInterval = 1.0;

  /// Takes the answer that has come, then requests a path from `from` to `to` through the
  /// object's PathRequester when one is due.
  void Upkeep(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to);
  /// Drops the pending request and the path: a reused enemy starts afresh.
  void Reset(engine::GameObject& object);

  bool hasPath() const { return hasPath_; }
  /// Whether `currentWaypoint` is past the last waypoint.
  bool pastEnd() const { return currentWaypoint_ >= static_cast<int>(waypoints_.size()); }
  engine::Vec3 waypoint() const { return waypoints_[currentWaypoint_]; }
  int& currentWaypoint() { return currentWaypoint_; }
  const std::vector<engine::Vec3>& waypoints() const { return waypoints_; }

  double pathStartTime = -kRequestInterval;

 private:
  /// The object's PathRequester: the one found last time while it is still the object's, else
  /// a scan of its components (the upkeep runs every step).
  engine::nav::PathRequester* Requester(engine::GameObject& object);

  std::vector<engine::Vec3> waypoints_;
  bool hasPath_ = false;
  int currentWaypoint_ = 0;
  std::uint64_t request_ = 0;  // the request whose answer is awaited, or 0
  engine::nav::Path answer_;   // the buffers an answer is swapped into
  engine::Handle<engine::nav::PathRequester> requester_;
};

}  // namespace game
