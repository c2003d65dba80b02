#pragma once
#include "engine/core/component.h"
#include "engine/tilemap/tile_map.h"

namespace engine::tilemap {

/// The tile map of an object. Cells are in the object's local units: cell (x, y) covers
/// (x, y)..(x + 1, y + 1) from the object's origin.
class Tilemap : public Component {
 public:
  TileMap map;
};

}  // namespace engine::tilemap
