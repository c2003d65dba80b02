/*
 * Describes the item record to the reflection registry, field by field, and lists the fields that
 * carry the stats mark. The list is drawn from the registry passed in, so Register has to have run
 * on that registry first.
 */
#include "game/combat/item_data.h"

#include "engine/reflect/registry.h"
#include "game/combat/entity_stats.h"
#include "game/combat/marked_stats_fields.h"

namespace game {

std::vector<const engine::reflect::Field*> ItemData::GetStatsFields(const engine::reflect::Registry& registry) {
  return MarkedStatsFields<ItemData>(registry);
}

void ItemData::Register(engine::reflect::Registry& registry) {
  // Registered ahead of the record, whose rarity field has this type.
  registry.Enum<ItemRarity>("ItemRarity",
                            {{"White", ItemRarity::White},
                             {"Yellow", ItemRarity::Yellow},
                             {"Miracle", ItemRarity::Miracle},
                             {"Monster", ItemRarity::Monster}},
                            "game.ItemRarity");
  // One mark list serves every field below; a field added without it would not count as a stats
  // field.
  const std::vector<engine::reflect::Mark> mark = {{std::string(kStatsFieldMark)}};
  registry.Record<ItemData>("ItemData", "game.ItemData")
      .Field("id", &ItemData::id, mark)
      .Field("itemName", &ItemData::itemName, mark)
      .Field("description", &ItemData::description, mark)
      .Field("icon", &ItemData::icon, mark)
      .Field("maxAmount", &ItemData::maxAmount, mark)
      .Field("rarity", &ItemData::rarity, mark)
      .Field("tags", &ItemData::tags, mark)
      .Field("buffID", &ItemData::buffID, mark);
}

}  // namespace game
