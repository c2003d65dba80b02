#include "game/core/tag_layer_mask_manager.h"

namespace game {

std::uint32_t TagLayerMaskManager::GetLayerGround() {
  auto* m = instance();
  return m ? m->layerGround : 0;
}

std::uint32_t TagLayerMaskManager::GetLayerEntity() {
  auto* m = instance();
  return m ? m->layerEntity : 0;
}

std::string TagLayerMaskManager::GetTagGround() {
  auto* m = instance();
  return m ? m->tagGround : std::string("Ground");
}

}  // namespace game
