#pragma once
#include "engine/physics/collider_2d.h"

namespace engine::physics {

/// A circle of `radius` on the offset; scaled by the larger scale component.
class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;

  void SetRadius(float value) {
    radius = value;
    Rebuild();
  }

 protected:
  void BuildParts(std::vector<Part>& out) const override {
    out.emplace_back();
    out.back().shape = CircleShape{radius};
  }
};

}  // namespace engine::physics
