#pragma once
#include "engine/physics/collider_shape.h"
#include "engine/tilemap/tile_map.h"

namespace engine::tilemap {

/// The merged boxes of every layer of `kind`, in map units (cell (x, y) spans x..x+1, y..y+1).
/// Cost: that of MergeCellsIntoBoxes.
physics::BoxListShape TileBoxShape(const TileMap& map, TileLayerKind kind);

}  // namespace engine::tilemap
