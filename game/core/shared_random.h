#pragma once
#include <cstddef>
#include <cstdint>

namespace game {

/// The generator behind the shared random stream: xoshiro256** seeded through SplitMix64.
/// Integer arithmetic only, and floats made exactly from its top 24 bits, so a seed gives the
/// same values on every client, compiler and optimisation setting. Kept apart from the engine's
/// general random source so that no change there can move the shared stream.
class SharedRandom {
 public:
  explicit SharedRandom(std::int64_t seed = 0) { Seed(seed); }

  /// Restarts the sequence from `seed`.
  void Seed(std::int64_t seed);
  std::uint64_t NextUInt64();
  /// Uniform in [0, 1), a multiple of 2^-24.
  float NextFloat();
  /// Writes the next `count` values of NextFloat to `out`, in order.
  void Fill(float* out, std::size_t count);

 private:
  std::uint64_t state_[4] = {};
};

/// One step of SplitMix64: advances `state` and returns the mixed value.
std::uint64_t SplitMix64(std::uint64_t& state);

}  // namespace game
