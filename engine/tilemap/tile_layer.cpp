/*
 * Stores tiles in a hash map of chunks that exist only while they hold a tile. Reads and writes
 * split a cell into a chunk key and an index inside that chunk, rows first. Writes keep two
 * tallies in step, one per chunk and one for the layer, and drop a chunk when its tally reaches
 * zero.
 */
#include "engine/tilemap/tile_layer.h"

#include <algorithm>

namespace engine::tilemap {
namespace {

// Floor division, so that cell -1 lands in chunk -1 and not chunk 0.
int FloorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

}  // namespace

// Floor division keeps the local index in 0..31 for negative cells too: x = -1 gives chunk -1 and
// local column -1 + 32 = 31.
TileId TileLayer::Get(Cell c) const {
  const int cx = FloorDiv(c.x, kChunkSize);
  const int cy = FloorDiv(c.y, kChunkSize);
  auto it = chunks_.find(Key(cx, cy));
  if (it == chunks_.end()) return kNoTile;
  return it->second->tiles[(c.y - cy * kChunkSize) * kChunkSize + (c.x - cx * kChunkSize)];
}

void TileLayer::Set(Cell c, TileId tile) {
  const int cx = FloorDiv(c.x, kChunkSize);
  const int cy = FloorDiv(c.y, kChunkSize);
  const auto key = Key(cx, cy);
  auto it = chunks_.find(key);
  if (it == chunks_.end()) {
    // Erasing in an absent chunk returns early, so no empty chunk is created.
    if (tile == kNoTile) return;
    it = chunks_.emplace(key, std::make_unique<Chunk>()).first;
  }
  Chunk& chunk = *it->second;
  TileId& slot = chunk.tiles[(c.y - cy * kChunkSize) * kChunkSize + (c.x - cx * kChunkSize)];
  // +1 when an empty cell is filled, -1 when a tile is erased, and 0 when one tile replaces
  // another or nothing changes.
  const int delta = (tile != kNoTile) - (slot != kNoTile);
  slot = tile;
  chunk.count += delta;
  count_ += delta;
  // This must come last, since erasing the entry frees the chunk that slot and chunk refer to.
  if (chunk.count == 0) chunks_.erase(it);
}

void TileLayer::BoxFill(Cell a, Cell b, TileId tile) {
  const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // Chunk by chunk, so a large fill costs one lookup per chunk instead of one per cell.
  for (int cy = FloorDiv(y0, kChunkSize); cy <= FloorDiv(y1, kChunkSize); ++cy) {
    for (int cx = FloorDiv(x0, kChunkSize); cx <= FloorDiv(x1, kChunkSize); ++cx) {
      const auto key = Key(cx, cy);
      auto it = chunks_.find(key);
      if (it == chunks_.end()) {
        if (tile == kNoTile) continue;
        it = chunks_.emplace(key, std::make_unique<Chunk>()).first;
      }
      Chunk& chunk = *it->second;
      const int ox = cx * kChunkSize, oy = cy * kChunkSize;
      // Clips the fill to this chunk in local cells: x from 30 to 70 becomes 30..31 in chunk 0,
      // 0..31 in chunk 1 and 0..6 in chunk 2.
      const int lx0 = std::max(x0, ox) - ox, lx1 = std::min(x1, ox + kChunkSize - 1) - ox;
      const int ly0 = std::max(y0, oy) - oy, ly1 = std::min(y1, oy + kChunkSize - 1) - oy;
      for (int ly = ly0; ly <= ly1; ++ly) {
        for (int lx = lx0; lx <= lx1; ++lx) {
          TileId& slot = chunk.tiles[ly * kChunkSize + lx];
          const int delta = (tile != kNoTile) - (slot != kNoTile);
          slot = tile;
          chunk.count += delta;
          count_ += delta;
        }
      }
      if (chunk.count == 0) chunks_.erase(it);
    }
  }
}

void TileLayer::Clear() {
  chunks_.clear();
  count_ = 0;
}

bool TileLayer::Bounds(CellRect& out) const {
  bool any = false;
  for (const auto& [key, chunk] : chunks_) {
    const Cell o = KeyToOrigin(key);
    for (int r = 0; r < kChunkSize; ++r) {
      for (int col = 0; col < kChunkSize; ++col) {
        if (chunk->tiles[r * kChunkSize + col] == kNoTile) continue;
        const Cell c{o.x + col, o.y + r};
        // Chunks come in no set order, so the first tile found only seeds the rectangle and later
        // ones may widen it on any side. With no tile, out is left untouched.
        if (!any) {
          out = {c, c};
          any = true;
        } else {
          out.min = {std::min(out.min.x, c.x), std::min(out.min.y, c.y)};
          out.max = {std::max(out.max.x, c.x), std::max(out.max.y, c.y)};
        }
      }
    }
  }
  return any;
}

}  // namespace engine::tilemap
