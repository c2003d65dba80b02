/*
 * Finds layers by a linear search on their names and forwards cell edits to them, raising the
 * revision after each edit call. The count rises even when the call leaves the tiles as they were,
 * so a changed revision means a possible change.
 */
#include "engine/tilemap/tile_map.h"

#include <cassert>

namespace engine::tilemap {

// Finding an existing layer leaves the revision alone. Layers are held by pointer, so returned
// references stay valid as the list grows.
TileLayer& TileMap::AddLayer(std::string name, TileLayerKind kind) {
  if (TileLayer* found = FindLayer(name)) return *found;
  layers_.push_back(std::make_unique<TileLayer>(std::move(name), kind));
  ++revision_;
  return *layers_.back();
}

TileLayer* TileMap::FindLayer(std::string_view name) {
  for (auto& l : layers_) {
    if (l->name() == name) return l.get();
  }
  return nullptr;
}

const TileLayer* TileMap::FindLayer(std::string_view name) const {
  for (const auto& l : layers_) {
    if (l->name() == name) return l.get();
  }
  return nullptr;
}

TileLayer& TileMap::Require(std::string_view layer) {
  TileLayer* l = FindLayer(layer);
  assert(l && "no tile layer of that name");
  return *l;
}

TileId TileMap::Get(std::string_view layer, Cell c) const {
  const TileLayer* l = FindLayer(layer);
  return l ? l->Get(c) : kNoTile;
}

void TileMap::Set(std::string_view layer, Cell c, TileId tile) {
  Require(layer).Set(c, tile);
  ++revision_;
}

void TileMap::BoxFill(std::string_view layer, Cell a, Cell b, TileId tile) {
  Require(layer).BoxFill(a, b, tile);
  ++revision_;
}

void TileMap::ClearLayer(std::string_view layer) {
  Require(layer).Clear();
  ++revision_;
}

// Unlike the calls by name, this looks through the layers of the kind and stops at the first tile.
bool TileMap::HasAny(TileLayerKind kind, Cell c) const {
  for (const auto& l : layers_) {
    if (l->kind() == kind && l->Has(c)) return true;
  }
  return false;
}

}  // namespace engine::tilemap
