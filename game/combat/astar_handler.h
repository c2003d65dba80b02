#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::nav {
class GraphMover;
}

namespace game {

/// Keeps the level's path graphs on the players, so that enemies find paths wherever the players
/// are: every 1 s mover 0 follows the local player, mover k the k-th other player, and every
/// mover without a player the local one. Without a local player all follow this object.
class AStarHandler : public engine::Component {
 public:
  static constexpr float kUpdateInterval = 1.0f;

  /// The graph movers on this object, taken when it starts.
  std::vector<engine::Handle<engine::nav::GraphMover>> graphMovers;
  float updateTimer = 0;

  void Start() override;
  void FixedUpdate() override;

 private:
  void Retarget();
};

}  // namespace game
