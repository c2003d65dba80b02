#pragma once
#include "engine/physics/collider_2d.h"

namespace engine::physics {

/// A capsule of `size` (a box with a circle at each end), upright when taller than wide.
class CapsuleCollider2D : public Collider2D {
 public:
  Vec2 size{0.5f, 1.0f};

  void SetSize(Vec2 value) {
    size = value;
    Rebuild();
  }

 protected:
  void BuildParts(std::vector<Part>& out) const override {
    out.emplace_back();
    out.back().shape = CapsuleShape{size};
  }
};

}  // namespace engine::physics
