#include "game/core/shared_random.h"

namespace game {

namespace {
constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
constexpr float kTwoToMinus24 = 1.0f / 16777216.0f;
}  // namespace

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void SharedRandom::Seed(std::int64_t seed) {
  // SplitMix64 never yields four zero words in a row, so the xoshiro state is never all zero.
  std::uint64_t s = static_cast<std::uint64_t>(seed);
  for (auto& word : state_) word = SplitMix64(s);
}

std::uint64_t SharedRandom::NextUInt64() {
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

// An integer below 2^24 converts to float exactly and the product with a power of two is
// exact, so no rounding mode or contraction can change the value.
float SharedRandom::NextFloat() { return static_cast<float>(NextUInt64() >> 40) * kTwoToMinus24; }

void SharedRandom::Fill(float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = NextFloat();
}

}  // namespace game
