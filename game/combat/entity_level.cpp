/*
 * Computes the experience curve and adds experience, keeping both results within 32 bits.
 */
#include "game/combat/entity_level.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/expr/numeric_cast.h"

namespace game {

std::int32_t EntityLevel::NextExpFor(std::int32_t level) {
  const double v = (std::pow(1.55, static_cast<double>(level)) - 1.0) * 36.36363636363637;
  // Level 0 gives 0 before the floor of 1, and a zero `nextExp` would let `Check` level up without
  // experience.
  return std::max<std::int32_t>(1, engine::expr::TruncateToInt32(v));
}

void EntityLevel::AddExp(std::int64_t amount) {
  if (amount <= 0) return;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Capping `amount` first keeps this 64-bit sum from overflowing, even for the largest input.
  const std::int64_t sum = static_cast<std::int64_t>(exp) + std::min(amount, kMax);
  exp = static_cast<std::int32_t>(std::min(sum, kMax));
}

}  // namespace game
