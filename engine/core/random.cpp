/*
 * Generates random numbers: each draw goes through NextUInt, which advances the state that Seed
 * sets.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  // The low bit keeps the increment odd, which the generator needs for its full period.
  inc_ = (seed << 1u) | 1u;
  NextUInt();
  state_ += seed;
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
  auto rot = std::uint32_t(old >> 59u);
  // With rot 0 the mask turns a shift by 32, which is undefined, into 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() { return float(NextUInt() >> 8) / float(0xFFFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first, as max - min can overflow int. Span 5 gives limit 4294967295, so only that draw
  // is repeated.
  auto span = std::uint64_t(std::int64_t(max) - std::int64_t(min));
  // Rejection keeps the draw unbiased for spans that do not divide 2^32.
  std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % span);
  std::uint64_t r;
  do {
    r = NextUInt();
  } while (r >= limit);
  return int(std::int64_t(min) + std::int64_t(r % span));
}

Vec2 Random::InsideUnitCircleDirection() {
  float angle = Range(0.0f, 6.28318530717958647692f);
  return {std::cos(angle), std::sin(angle)};
}

}  // namespace engine
