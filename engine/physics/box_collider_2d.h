#pragma once
#include "engine/physics/collider_2d.h"

namespace engine::physics {

/// A box of `size` centred on the offset.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1.0f, 1.0f};

  void SetSize(Vec2 value) {
    size = value;
    Rebuild();
  }

 protected:
  void BuildParts(std::vector<Part>& out) const override {
    out.emplace_back();
    out.back().shape = BoxShape{size};
  }
};

}  // namespace engine::physics
