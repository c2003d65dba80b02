#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/handle.h"
#include "game/combat/item_data.h"

namespace engine {
class GameObject;
}

namespace game {

/// One held item, owned by its handler's list. The count is set when the item is given.
struct ItemInfo {
  std::shared_ptr<const ItemData> itemData;
  engine::Handle<engine::GameObject> creator;  ///< the holder
  std::int32_t curAmount = 0;

  ItemInfo() = default;
  ItemInfo(std::shared_ptr<const ItemData> itemData_, engine::Handle<engine::GameObject> creator_)
      : itemData(std::move(itemData_)), creator(creator_) {}
};

}  // namespace game
