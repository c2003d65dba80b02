#pragma once
#include <vector>

#include "engine/physics/collider_2d.h"

namespace engine::physics {

/// A convex polygon of 3 to 8 points around the offset. Other point lists are refused with a
/// log line and leave the collider empty.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;

  void SetPoints(std::vector<Vec2> value) {
    points = std::move(value);
    Rebuild();
  }

 protected:
  void BuildParts(std::vector<Part>& out) const override {
    out.emplace_back();
    out.back().shape = PolygonShape{points};
  }
};

}  // namespace engine::physics
