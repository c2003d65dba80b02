#pragma once
#include <vector>

#include "engine/physics/collider_2d.h"

namespace engine::physics {

/// An open chain of segments through `points` (at least two), around the offset.
class EdgeCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points{{-0.5f, 0.0f}, {0.5f, 0.0f}};

  void SetPoints(std::vector<Vec2> value) {
    points = std::move(value);
    Rebuild();
  }

 protected:
  void BuildParts(std::vector<Part>& out) const override {
    out.emplace_back();
    out.back().shape = EdgeShape{points};
  }
};

}  // namespace engine::physics
