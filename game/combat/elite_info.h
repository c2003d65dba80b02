#pragma once
#include <cstdint>
#include <string>

namespace game {

/// One elite tier of the enemy director: the item that makes a spawned enemy elite, and the
/// multiplier of its cost when it is bought as one.
struct EliteInfo {
  std::string itemID;
  std::int32_t costMultiple = 1;
};

}  // namespace game
