#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::expr {

/// Truncates toward zero into a 32-bit integer, saturating at the ends of its range; NaN gives 0.
/// (A plain cast of an out-of-range float is undefined behaviour in C++.)
inline std::int32_t TruncateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

/// Rounds a double to single precision; magnitudes beyond the float range become infinities,
/// as IEEE narrowing does, without relying on an out-of-range conversion.
inline float NarrowToSingle(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isfinite(v) && std::fabs(v) > kMax) {
    // Within half a unit of the largest float the value still rounds down to it.
    const double halfUlp = std::ldexp(1.0, 127 - 24);
    if (std::fabs(v) < kMax + halfUlp) return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(v);
}

}  // namespace engine::expr
