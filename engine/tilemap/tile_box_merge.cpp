/*
 * Turns the tiles of one layer kind into rectangles in three stages: it joins the bounds of the
 * matching layers, marks their tiles in one grid, then sweeps the grid upward row by row.
 * Overlapping layers set the same grid byte, so the boxes never overlap. During the sweep a box
 * stays open while each new row repeats its exact extent, and is written out once a row does not.
 */
#include "engine/tilemap/tile_box_merge.h"

#include <algorithm>
#include <cstdint>

namespace engine::tilemap {

std::vector<CellRect> MergeCellsIntoBoxes(const TileMap& map, TileLayerKind kind) {
  std::vector<CellRect> boxes;
  std::vector<const TileLayer*> layers;
  CellRect bounds{};
  bool any = false;
  for (const auto& l : map.layers()) {
    if (l->kind() != kind || l->count() == 0) continue;
    CellRect b;
    if (!l->Bounds(b)) continue;
    layers.push_back(l.get());
    if (!any) {
      bounds = b;
      any = true;
    } else {
      bounds.min = {std::min(bounds.min.x, b.min.x), std::min(bounds.min.y, b.min.y)};
      bounds.max = {std::max(bounds.max.x, b.max.x), std::max(bounds.max.y, b.max.y)};
    }
  }
  if (!any) return boxes;

  // A dense occupancy grid over the bounds, filled chunk row by chunk row.
  const int w = bounds.max.x - bounds.min.x + 1;
  const int h = bounds.max.y - bounds.min.y + 1;
  std::vector<std::uint8_t> solid(static_cast<std::size_t>(w) * h, 0);
  for (const TileLayer* l : layers) {
    l->ForEachChunkRow([&](int y, int x0, int span, const TileId* tiles) {
      // Chunk rows span whole chunks and so can reach past the joined bounds; without this test
      // and the one on x, writes would land outside the grid.
      if (y < bounds.min.y || y > bounds.max.y) return;
      std::uint8_t* row = &solid[static_cast<std::size_t>(y - bounds.min.y) * w];
      for (int i = 0; i < span; ++i) {
        const int x = x0 + i;
        if (tiles[i] != kNoTile && x >= bounds.min.x && x <= bounds.max.x) row[x - bounds.min.x] = 1;
      }
    });
  }

  // Open boxes carried from the row below, sorted by x; a run of the same extent extends one.
  struct Open {
    int x0, x1, y0;
  };
  std::vector<Open> open, next;
  // The extra pass at r == h has no runs, so it closes the boxes that reach the top row.
  for (int r = 0; r <= h; ++r) {
    next.clear();
    std::size_t k = 0;
    if (r < h) {
      const std::uint8_t* row = &solid[static_cast<std::size_t>(r) * w];
      int x = 0;
      while (x < w) {
        if (!row[x]) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < w && row[x]) ++x;
        // Runs come in rising x, so an open box starting left of this run can no longer be matched
        // and ends at row r - 1.
        while (k < open.size() && open[k].x0 < start) {
          boxes.push_back({{open[k].x0 + bounds.min.x, open[k].y0 + bounds.min.y},
                           {open[k].x1 + bounds.min.x, r - 1 + bounds.min.y}});
          ++k;
        }
        // Both ends must match. With 2..5 open from row 0 and a run 2..3 in row 2, a new box
        // starts at row 2 and the old one closes as 2..5 by rows 0..1.
        if (k < open.size() && open[k].x0 == start && open[k].x1 == x - 1) {
          next.push_back(open[k]);
          ++k;
        } else {
          next.push_back({start, x - 1, r});
        }
      }
    }
    for (; k < open.size(); ++k) {
      boxes.push_back({{open[k].x0 + bounds.min.x, open[k].y0 + bounds.min.y},
                       {open[k].x1 + bounds.min.x, r - 1 + bounds.min.y}});
    }
    std::swap(open, next);
  }
  return boxes;
}

}  // namespace engine::tilemap
