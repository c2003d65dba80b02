#pragma once
#include "engine/core/component.h"

namespace engine::nav {

/// A path-finding graph that can be rebuilt from the level as it stands now.
class PathGraph : public Component {
 public:
  /// Rebuilds the graph from the current colliders and tiles.
  virtual void Scan() = 0;
};

}  // namespace engine::nav
