#pragma once
#include <cstdint>

namespace game {

/// Kinds of hit, as flags; condition modules test them with a bitwise and.
enum class DamageCause : std::int32_t { None = 0, Entity = 2, Magic = 4 };

constexpr bool HasCause(DamageCause set, DamageCause flag) {
  return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(flag)) != 0;
}

}  // namespace game
