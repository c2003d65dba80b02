#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tilemap/tile_layer.h"

namespace engine::tilemap {

/// A tile map of several named layers sharing one cell grid. Every edit bumps `revision()`,
/// which is how colliders built from the map know to rebuild (once per batch of edits).
class TileMap {
 public:
  /// Adds a layer, or returns the existing one of that name (its kind unchanged).
  TileLayer& AddLayer(std::string name, TileLayerKind kind = TileLayerKind::Solid);
  /// The layer of that name, or null.
  TileLayer* FindLayer(std::string_view name);
  const TileLayer* FindLayer(std::string_view name) const;
  const std::vector<std::unique_ptr<TileLayer>>& layers() const { return layers_; }

  /// Per-cell access on a named layer. Get/Has on a missing layer read as empty; Set, Erase
  /// and BoxFill on a missing layer assert (a programmer error).
  TileId Get(std::string_view layer, Cell c) const;
  bool Has(std::string_view layer, Cell c) const { return Get(layer, c) != kNoTile; }
  void Set(std::string_view layer, Cell c, TileId tile);
  void Erase(std::string_view layer, Cell c) { Set(layer, c, kNoTile); }
  void BoxFill(std::string_view layer, Cell a, Cell b, TileId tile);
  void ClearLayer(std::string_view layer);

  /// True when any layer of the kind holds a tile at the cell.
  bool HasAny(TileLayerKind kind, Cell c) const;

  std::uint64_t revision() const { return revision_; }

 private:
  TileLayer& Require(std::string_view layer);

  std::vector<std::unique_ptr<TileLayer>> layers_;
  std::uint64_t revision_ = 0;
};

}  // namespace engine::tilemap
