#pragma once
#include <cstdint>

namespace game {

/// How rare an item is; `Monster` marks the items of enemies.
enum class ItemRarity : std::int32_t {
  White = 0,
  Yellow = 1,
  Miracle = 2,
  Monster = 3,
};

}  // namespace game
