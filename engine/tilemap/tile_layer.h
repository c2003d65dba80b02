#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/tilemap/cell.h"

namespace engine::tilemap {

/// A tile asset id; 0 is the empty cell.
using TileId = std::int32_t;
constexpr TileId kNoTile = 0;

/// What the colliders of a tile map make of a layer's tiles.
enum class TileLayerKind {
  Decoration,  ///< no collider
  Solid,       ///< merged into solid boxes
  Platform,    ///< one-way platform boxes
};

/// Inclusive cell rectangle.
struct CellRect {
  Cell min;
  Cell max;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

/// One named layer of tiles, stored in square chunks so that large filled areas stay cheap to
/// read row by row. Unbounded in every direction, negative cells included.
class TileLayer {
 public:
  static constexpr int kChunkSize = 32;

  TileLayer(std::string name, TileLayerKind kind) : name_(std::move(name)), kind_(kind) {}

  const std::string& name() const { return name_; }
  TileLayerKind kind() const { return kind_; }

  /// The tile at a cell, kNoTile when empty. O(1).
  TileId Get(Cell c) const;
  bool Has(Cell c) const { return Get(c) != kNoTile; }
  /// Sets a cell; setting kNoTile erases it.
  void Set(Cell c, TileId tile);
  void Erase(Cell c) { Set(c, kNoTile); }
  /// Sets every cell of the inclusive rectangle (corners in any order).
  void BoxFill(Cell a, Cell b, TileId tile);
  void Clear();

  /// Number of non-empty cells.
  std::int64_t count() const { return count_; }
  /// Bounds of the non-empty cells; false when the layer is empty. O(chunks).
  bool Bounds(CellRect& out) const;

  /// Calls fn(row y, first x, span, tiles) for every chunk row segment that holds a tile,
  /// where tiles[i] is the tile at (first x + i, y). For bulk readers.
  template <class Fn>
  void ForEachChunkRow(Fn&& fn) const {
    for (const auto& [key, chunk] : chunks_) {
      if (chunk->count == 0) continue;
      const Cell origin = KeyToOrigin(key);
      for (int r = 0; r < kChunkSize; ++r) {
        fn(origin.y + r, origin.x, kChunkSize, &chunk->tiles[r * kChunkSize]);
      }
    }
  }

 private:
  struct Chunk {
    std::array<TileId, kChunkSize * kChunkSize> tiles{};
    int count = 0;
  };
  static std::int64_t Key(int cx, int cy) {
    return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
  }
  static Cell KeyToOrigin(std::int64_t key) {
    return {static_cast<int>(key >> 32) * kChunkSize,
            static_cast<int>(static_cast<std::int32_t>(key & 0xffffffff)) * kChunkSize};
  }

  std::string name_;
  TileLayerKind kind_;
  std::unordered_map<std::int64_t, std::unique_ptr<Chunk>> chunks_;
  std::int64_t count_ = 0;
};

}  // namespace engine::tilemap
