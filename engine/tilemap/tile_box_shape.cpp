/*
 * Converts each merged rectangle from inclusive cells to a centre and size: cells 2..5 give a
 * width of 4 and a centre at x = 4.
 */
#include "engine/tilemap/tile_box_shape.h"

#include "engine/tilemap/tile_box_merge.h"

namespace engine::tilemap {

physics::BoxListShape TileBoxShape(const TileMap& map, TileLayerKind kind) {
  physics::BoxListShape shape;
  for (const CellRect& r : MergeCellsIntoBoxes(map, kind)) {
    const float w = static_cast<float>(r.max.x - r.min.x + 1);
    const float h = static_cast<float>(r.max.y - r.min.y + 1);
    shape.boxes.push_back({{r.min.x + w * 0.5f, r.min.y + h * 0.5f}, {w, h}});
  }
  return shape;
}

}  // namespace engine::tilemap
