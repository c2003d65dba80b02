#pragma once
#include "game/core/manager_instances.h"

namespace game {

/// Asks the path-finding graphs to be rebuilt once a level has been generated.
class AStarManager : public BoundManager<AStarManager> {
 public:
  /// Rescans every active `PathGraph` of the current World, in creation order. Returns how
  /// many graphs were scanned.
  static int AStarScan();
};

}  // namespace game
