#pragma once
#include <string>
#include <vector>

#include "game/core/manager_instances.h"

namespace game {

/// The item registry. Holds the enemy item table until items exist.
class ItemManager : public BoundManager<ItemManager> {
 public:
  /// The item ids every enemy of the run carries, decided by the master.
  std::vector<std::string> enemyItems;
};

}  // namespace game
