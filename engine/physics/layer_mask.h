/*
 * Turns layer numbers into mask bits: layer 3 gives 8, and a layer outside 0..31 gives 0, which
 * MaskHas reports as absent.
 */
#pragma once
#include <cstdint>

namespace engine::physics {

/// One bit per engine layer (0..31).
using LayerMask = std::uint32_t;
constexpr int kLayerCount = 32;
constexpr LayerMask kAllLayers = 0xffffffffu;

constexpr LayerMask LayerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? LayerMask{1} << layer : 0;
}
constexpr bool MaskHas(LayerMask mask, int layer) { return (mask & LayerBit(layer)) != 0; }

}  // namespace engine::physics
