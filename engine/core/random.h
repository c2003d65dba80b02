#pragma once
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

/// The general random generator of a World (PCG32), seeded from `WorldOptions::randomSeed`
/// (the game passes the clock; tests pass fixed seeds).
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextUInt();
  /// Uniform in [min, max] for floats (both ends reachable as in the engine's Range).
  float Range(float min, float max);
  /// Uniform integer in [min, max); returns min when max <= min.
  int Range(int min, int max);
  /// Uniform in [0, 1].
  float Value();
  /// A random direction of length 1.
  Vec2 InsideUnitCircleDirection();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace engine
