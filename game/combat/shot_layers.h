#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/layer_mask.h"
#include "game/core/tag_layer_mask_manager.h"

namespace game {

/// The ground and entity masks and the ground tag as TagLayerMaskManager gives them, read once
/// for a step of many shots: each getter finds the bound manager anew.
struct ShotLayers {
  engine::physics::LayerMask ground = 0;
  engine::physics::LayerMask entity = 0;
  std::string tagGround;

  /// Reads the current values; keeps the tag's storage, so a steady refresh allocates nothing.
  void Refresh() {
    const TagLayerMaskManager* m = TagLayerMaskManager::instance();
    ground = m ? m->layerGround : 0;
    entity = m ? m->layerEntity : 0;
    if (m)
      tagGround = m->tagGround;
    else
      tagGround = "Ground";
  }
  static ShotLayers Current() {
    ShotLayers layers;
    layers.Refresh();
    return layers;
  }
  /// Whether `object` is ground that ends a shot: on a ground layer, with the ground tag.
  bool IsGround(const engine::GameObject& object) const {
    return engine::physics::MaskHas(ground, object.layer()) && object.tag() == tagGround;
  }
};

}  // namespace game
