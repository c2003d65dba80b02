#pragma once
#include <vector>

#include "engine/tilemap/tile_map.h"

namespace engine::tilemap {

/// Covers every cell that holds a tile in any layer of `kind` with few disjoint boxes: runs
/// of cells along each row, stacked upward while the run above has the same extent. Flat floors
/// come out as one box top, so bodies slide across them without catching on seams.
/// Cost: O(width x height) of the layers' bounds, plus the chunks.
std::vector<CellRect> MergeCellsIntoBoxes(const TileMap& map, TileLayerKind kind);

}  // namespace engine::tilemap
