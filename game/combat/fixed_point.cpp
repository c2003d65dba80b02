/*
 * Converts floats to whole counts of 1/steps and back under a shared bound: at 100 steps, 1.234
 * becomes 123 and comes back as 1.23.
 */
#include "game/combat/fixed_point.h"

#include <algorithm>
#include <cmath>

namespace game {

std::int32_t ToFixed(float v, float steps) {
  // Finiteness is tested first because clamp would let a NaN through.
  const float bounded = std::isfinite(v) ? std::clamp(v, -kMaxFixed, kMaxFixed) : 0.0f;
  return static_cast<std::int32_t>(std::lround(bounded * steps));
}

std::optional<float> FromFixed(std::int64_t q, float steps) {
  if (std::abs(static_cast<double>(q)) > static_cast<double>(kMaxFixed) * steps) return std::nullopt;
  return static_cast<float>(static_cast<double>(q) / steps);
}

}  // namespace game
