/*
 * Registers the flat row form of a stat modifier, with one entry's fields beside the modifier's
 * own.
 */
#include "game/combat/modified_stats_data_entity.h"

#include "engine/reflect/registry.h"

namespace game {

void ModifiedStatsDataEntity::Register(engine::reflect::Registry& registry) {
  using E = ModifiedStatsDataEntity;
  // `modifiedStats` is a plain string here, while the field of that name in `ModifiedStatsData` is
  // a list of entries.
  registry.Record<E>("ModifiedStatsDataEntity", "game.ModifiedStatsDataEntity")
      .Field("id", &E::id)
      .Field("statsName", &E::statsName)
      .Field("isForever", &E::isForever)
      .Field("duration", &E::duration)
      .Field("key", &E::key)
      .Field("statsType", &E::statsType)
      .Field("expression", &E::expression)
      .Field("modifiedStats", &E::modifiedStats);
}

}  // namespace game
