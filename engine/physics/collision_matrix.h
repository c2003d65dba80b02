#pragma once
#include <array>

#include "engine/physics/layer_mask.h"

namespace engine::physics {

/// Which layer pairs collide (and trigger). Symmetric; every pair collides by default.
class CollisionMatrix {
 public:
  CollisionMatrix() { masks_.fill(kAllLayers); }

  bool Collides(int a, int b) const {
    return a >= 0 && a < kLayerCount && MaskHas(masks_[static_cast<std::size_t>(a)], b);
  }
  void Set(int a, int b, bool collide);
  /// The layers that `layer` collides with.
  LayerMask MaskOf(int layer) const {
    return layer >= 0 && layer < kLayerCount ? masks_[static_cast<std::size_t>(layer)] : 0;
  }

 private:
  std::array<LayerMask, kLayerCount> masks_;
};

}  // namespace engine::physics
