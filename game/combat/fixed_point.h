#pragma once
#include <cstdint>
#include <optional>

namespace game {

/// Bound of what a fixed-point number may stand for, either side of zero: far past any place,
/// heading, speed or lifetime the game has, so that a peer's claim beyond it is refused.
inline constexpr float kMaxFixed = 100000;

/// `v` as a whole number of 1/`steps`, rounded to the nearest; clamped to ±kMaxFixed first, and
/// 0 when not finite, so that whatever is written a reader takes.
std::int32_t ToFixed(float v, float steps);

/// The value a fixed-point number of 1/`steps` stands for; none past ±kMaxFixed.
std::optional<float> FromFixed(std::int64_t q, float steps);

}  // namespace game
