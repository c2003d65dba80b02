#pragma once
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine::physics {

/// An axis-aligned box of `size` centred on the collider's offset, turned by `angle` degrees.
struct BoxShape {
  Vec2 size{1.0f, 1.0f};
  float angle = 0.0f;
  friend bool operator==(const BoxShape&, const BoxShape&) = default;
};

struct CircleShape {
  float radius = 0.5f;
  friend bool operator==(const CircleShape&, const CircleShape&) = default;
};

/// A box with a circle at each end: `size` is the whole extent; the circles' diameter is the
/// smaller side, and they sit along the longer side (vertical when height >= width).
struct CapsuleShape {
  Vec2 size{1.0f, 2.0f};
  friend bool operator==(const CapsuleShape&, const CapsuleShape&) = default;
};

/// A convex polygon of 3 to 8 points, relative to the offset. Points are wrapped in their hull.
struct PolygonShape {
  std::vector<Vec2> points;
  friend bool operator==(const PolygonShape&, const PolygonShape&) = default;
};

/// An open chain of segments through `points` (at least two), relative to the offset.
struct EdgeShape {
  std::vector<Vec2> points;
  friend bool operator==(const EdgeShape&, const EdgeShape&) = default;
};

/// Many boxes acting as one collider: what the tile map builds from its solid cells.
struct BoxListShape {
  struct Box {
    Vec2 center;
    Vec2 size;
    friend bool operator==(const Box&, const Box&) = default;
  };
  std::vector<Box> boxes;
  friend bool operator==(const BoxListShape&, const BoxListShape&) = default;
};

using ColliderShape =
    std::variant<BoxShape, CircleShape, CapsuleShape, PolygonShape, EdgeShape, BoxListShape>;

/// Surface response; can be swapped at run time, also while touching.
struct PhysicsMaterial {
  float friction = 0.4f;
  float bounciness = 0.0f;
  friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

}  // namespace engine::physics
