#pragma once
#include <cstdint>

namespace game {

enum class FactionsType : std::int32_t { Friendly = 0, Hostile = 1 };

/// The faction as the state sync carries it, a float: 0 is Friendly, anything else Hostile.
inline FactionsType FactionFromSync(float value) { return value == 0.0f ? FactionsType::Friendly : FactionsType::Hostile; }
inline float FactionToSync(FactionsType f) { return f == FactionsType::Friendly ? 0.0f : 1.0f; }

}  // namespace game
