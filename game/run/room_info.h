#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/run/generate_enemy_info.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// One stage configuration, authored under assets/Data/Room: the enemy kinds of the stage and
/// the credits its waves are bought with.
struct RoomInfo {
  std::string id;
  std::int32_t enemysCredits = 0;
  std::vector<GenerateEnemyInfo> enemyList;

  /// The pick list: each entry repeated `weight` times, in list order.
  std::vector<const GenerateEnemyInfo*> WeightedEnemies() const;
};

/// Registers `RoomInfo` and `GenerateEnemyInfo` for reading.
void RegisterRoomInfoTypes(engine::reflect::Registry& registry);

}  // namespace game
