#pragma once
#include <cstdint>

namespace game {

/// `CombatFalse` once an entity has neither dealt nor taken a hit for 3 s.
enum class CombatStatus : std::int32_t { CombatTrue = 0, CombatFalse = 1 };

}  // namespace game
