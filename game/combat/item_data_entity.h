#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/item_rarity.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// One spreadsheet row of an item (`ItemData`): the same fields by name, with the icon and the
/// tags as text cells. Only the import tool reads it; every field is marked.
struct ItemDataEntity {
  std::string id;
  std::string itemName;
  std::string description;
  std::string icon;
  std::int32_t maxAmount = 99;
  ItemRarity rarity = ItemRarity::White;
  std::string tags;
  std::string buffID;

  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
