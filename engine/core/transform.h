#pragma once
#include "engine/core/math.h"

namespace engine {

/// The local placement of an object relative to its parent: position, rotation about z in
/// degrees, scale (a negative x scale faces left).
struct Transform {
  Vec3 localPosition;
  float localRotation = 0;
  Vec3 localScale{1, 1, 1};
};

}  // namespace engine
