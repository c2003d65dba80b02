#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "game/combat/item_rarity.h"

namespace engine::reflect {
class Registry;
struct Field;
}  // namespace engine::reflect

namespace game {

/// An authored item, from "Data/Item": a counted possession whose whole effect is the buff
/// `buffID`, held with a stack equal to the count. Every field is a marked stat field.
struct ItemData {
  ItemData() = default;
  /// An unregistered definition (the interface's hidden item); `maxAmount` stays 99.
  ItemData(std::string id_, std::string itemName_, std::string description_, ItemRarity rarity_)
      : id(std::move(id_)), itemName(std::move(itemName_)), description(std::move(description_)), rarity(rarity_) {}

  std::string id;
  std::string itemName;
  std::string description;  ///< may hold tokens and expression blocks
  engine::render::Sprite icon;
  std::int32_t maxAmount = 99;  ///< a give stops adding at and above this count
  ItemRarity rarity = ItemRarity::White;
  /// "进化扩展": in the enemy item table; "解锁限制": offered only once unlocked.
  std::vector<std::string> tags;
  std::string buffID;

  /// The marked fields in declaration order: all 8 of them.
  static std::vector<const engine::reflect::Field*> GetStatsFields(const engine::reflect::Registry& registry);
  /// Registers `ItemRarity` and the record, every field marked "StatsField".
  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
