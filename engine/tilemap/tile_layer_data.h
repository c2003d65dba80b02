#pragma once
#include <string>
#include <vector>

#include "engine/tilemap/tile_layer.h"

namespace engine::tilemap {

/// An authored run of one tile along a row: cells (x, y) .. (x + length - 1, y).
struct TileRun {
  int x = 0;
  int y = 0;
  int length = 1;
  TileId tile = 1;
};

/// An authored layer of a Tilemap, as templates and scenes hold it.
struct TileLayerData {
  std::string name;
  TileLayerKind kind = TileLayerKind::Solid;
  std::vector<TileRun> runs;
};

}  // namespace engine::tilemap
