#pragma once
#include <cstdint>
#include <string>

#include "game/core/manager_instances.h"

namespace game {

/// The physics layer masks and the ground tag that the hit and ground tests share. One
/// instance in the persistent scene; its masks are authored there.
class TagLayerMaskManager : public BoundManager<TagLayerMaskManager> {
 public:
  /// Bit mask of the ground layers.
  std::uint32_t layerGround = 0;
  /// Bit mask of the layers of entities.
  std::uint32_t layerEntity = 0;
  std::string tagGround = "Ground";

  /// `layerGround` of the bound instance; 0 while none is bound.
  static std::uint32_t GetLayerGround();
  /// `layerEntity` of the bound instance; 0 while none is bound.
  static std::uint32_t GetLayerEntity();
  /// `tagGround` of the bound instance; "Ground" while none is bound.
  static std::string GetTagGround();
};

}  // namespace game
