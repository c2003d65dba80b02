#pragma once
#include "engine/core/component.h"

namespace game {

/// A path-finding graph that can be rebuilt from the level as it stands now. The grid
/// path-finding derives its graphs from this; `AStarManager.AStarScan` rescans them all.
class PathGraph : public engine::Component {
 public:
  /// Rebuilds the graph from the current colliders and tiles.
  virtual void Scan() = 0;
};

}  // namespace game
