#pragma once
#include <cmath>

#include "engine/core/random.h"

namespace console::examples {

/// A 3D rotation as a unit quaternion (x, y, z, w); the default is no rotation.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  float Norm() const { return std::sqrt(x * x + y * y + z * z + w * w); }

  /// A rotation drawn uniformly over all 3D rotations (Shoemake's method).
  static Quaternion Random(engine::Random& random) {
    constexpr float kTwoPi = 6.28318530717958647692f;
    const float u1 = random.Value(), u2 = random.Value(), u3 = random.Value();
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return {a * std::sin(kTwoPi * u2), a * std::cos(kTwoPi * u2), b * std::sin(kTwoPi * u3), b * std::cos(kTwoPi * u3)};
  }
};

}  // namespace console::examples
