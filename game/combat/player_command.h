#pragma once
#include <cstdint>
#include <string>

#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

/// Player queries and the console's item grant.
class PlayerCommand {
 public:
  /// The local player's character, or null.
  static engine::Handle<engine::GameObject> GetMinePlayer();
  /// The player at rank `index` by distance to the target (null: the local player): the local
  /// character first, then the others, sorted with `EntityNearBubbleSort`, so a downed local
  /// player ranks last. Null when `index` is outside the list.
  static engine::Handle<engine::GameObject> GetNearPlayer(engine::Handle<engine::GameObject> target = {},
                                                          std::int32_t index = 0);
  /// Gives the local player `amount` of the item `itemID` through its `ItemHandler`. An unknown
  /// id, no local player or no item handler gives nothing and logs why.
  static void GetGiveItem(std::string itemID, std::int32_t amount = 1);
};

}  // namespace game
