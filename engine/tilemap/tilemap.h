#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/tilemap/tile_layer_data.h"
#include "engine/tilemap/tile_map.h"

namespace engine::tilemap {

/// The tile map of an object. Cells are in the object's local units: cell (x, y) covers
/// (x, y)..(x + 1, y + 1) from the object's origin.
class Tilemap : public Component {
 public:
  /// Authored content, written into `map` when the component wakes. A copy of the object
  /// starts again from this content, not from the edits made to `map` since.
  std::vector<TileLayerData> layers;
  /// The live map; edit it freely, colliders follow at the next physics step.
  TileMap map;

  void Awake() override;
};

}  // namespace engine::tilemap
