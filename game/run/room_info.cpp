/*
 * Expands a stage's enemy list by weight for random picking, and registers the record types that
 * stage files are read with.
 */
#include "game/run/room_info.h"

#include "engine/reflect/registry.h"

namespace game {

std::vector<const GenerateEnemyInfo*> RoomInfo::WeightedEnemies() const {
  std::vector<const GenerateEnemyInfo*> out;
  for (const auto& e : enemyList)
    for (std::int32_t i = 0; i < e.weight; ++i) out.push_back(&e);
  return out;
}

void RegisterRoomInfoTypes(engine::reflect::Registry& registry) {
  if (registry.Get<RoomInfo>()) return;
  registry.Record<GenerateEnemyInfo>("GenerateEnemyInfo", "game.GenerateEnemyInfo")
      .Field("enemy", &GenerateEnemyInfo::enemy)
      .Field("size", &GenerateEnemyInfo::size)
      .Field("cost", &GenerateEnemyInfo::cost)
      .Field("weight", &GenerateEnemyInfo::weight);
  registry.Record<RoomInfo>("RoomInfo", "game.RoomInfo")
      .Field("id", &RoomInfo::id)
      .Field("enemysCredits", &RoomInfo::enemysCredits)
      .Field("enemyList", &RoomInfo::enemyList);
}

}  // namespace game
