#pragma once
#include <cstdint>
#include <string>

namespace game {

/// One enemy kind of a stage: spawned as "Entity/Enemy/" + `enemy`.
struct GenerateEnemyInfo {
  std::string enemy;  ///< template name
  float size = 0;     ///< radius of the free circle a spawn spot needs
  std::int32_t cost = 0;
  std::int32_t weight = 0;  ///< copies of the entry in the weighted pick list
};

}  // namespace game
