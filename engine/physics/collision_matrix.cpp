/*
 * Edits a layer pair in both layers' masks, so Collides(a, b) equals Collides(b, a); an
 * out-of-range layer changes nothing.
 */
#include "engine/physics/collision_matrix.h"

namespace engine::physics {

void CollisionMatrix::Set(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  auto& ma = masks_[static_cast<std::size_t>(a)];
  auto& mb = masks_[static_cast<std::size_t>(b)];
  if (collide) {
    ma |= LayerBit(b);
    mb |= LayerBit(a);
  } else {
    ma &= ~LayerBit(b);
    mb &= ~LayerBit(a);
  }
}

}  // namespace engine::physics
