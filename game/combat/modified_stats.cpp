/*
 * Describes a modifier entry to the reflection registry, together with the enum that selects its
 * map.
 */
#include "game/combat/modified_stats.h"

#include "engine/reflect/registry.h"

namespace game {

void ModifiedStats::Register(engine::reflect::Registry& registry) {
  // Registered ahead of the record, whose `statsType` field has this type. The quoted names are
  // what the registry knows the values by.
  registry.Enum<ModifiedStatsType>("ModifiedStatsType",
                                   {{"Float", ModifiedStatsType::Float}, {"Percent", ModifiedStatsType::Percent}},
                                   "game.ModifiedStatsType");
  registry.Record<ModifiedStats>("ModifiedStats", "game.ModifiedStats")
      .Field("key", &ModifiedStats::key)
      .Field("statsType", &ModifiedStats::statsType)
      .Field("expression", &ModifiedStats::expression)
      .Field("entityStats", &ModifiedStats::entityStats);
}

}  // namespace game
