/*
 * Builds the collider parts from the object's map and remembers the revision used, which the
 * change check then compares with the current one. Without a Tilemap there are no parts and no
 * change is reported.
 */
#include "engine/tilemap/tilemap_collider_2d.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tilemap/tile_box_shape.h"
#include "engine/tilemap/tilemap.h"

namespace engine::tilemap {

void TilemapCollider2D::BuildParts(std::vector<Part>& out) const {
  const Tilemap* tiles = gameObject().TryGet<Tilemap>();
  if (!tiles) return;
  // Recorded on every build, so a forced rebuild also settles the next change check.
  builtRevision_ = tiles->map.revision();
  out.push_back({TileBoxShape(tiles->map, TileLayerKind::Solid), -1});
  const int platform = world().layers().NameToLayer("Platform");
  if (platform >= 0) out.push_back({TileBoxShape(tiles->map, TileLayerKind::Platform), platform});
}

bool TilemapCollider2D::GeometryChanged() {
  const Tilemap* tiles = gameObject().TryGet<Tilemap>();
  return tiles && tiles->map.revision() != builtRevision_;
}

}  // namespace engine::tilemap
