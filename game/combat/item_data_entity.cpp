/*
 * Describes the spreadsheet form of an item to the reflection registry and lists its marked
 * fields, again from the registry passed in.
 */
#include "game/combat/item_data_entity.h"

#include "engine/reflect/registry.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> ItemDataEntity::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<ItemDataEntity>(registry);
}

void ItemDataEntity::Register(engine::reflect::Registry& registry) {
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  using E = ItemDataEntity;
  // Nothing here registers ItemRarity, the type of rarity; ItemData::Register does. The field
  // names match that record's, so a rename has to be made in both.
  registry.Record<E>("ItemDataEntity", "game.ItemDataEntity")
      .Field("id", &E::id, mark)
      .Field("itemName", &E::itemName, mark)
      .Field("description", &E::description, mark)
      .Field("icon", &E::icon, mark)
      .Field("maxAmount", &E::maxAmount, mark)
      .Field("rarity", &E::rarity, mark)
      .Field("tags", &E::tags, mark)
      .Field("buffID", &E::buffID, mark);
}

}  // namespace game
