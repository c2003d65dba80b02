/*
 * Mirrors the map into up to two colliders, using the map's revision to tell when they are stale.
 * A rebuild merges the cells into boxes, then either reshapes the existing collider or adds a new
 * one, and finally records the revision it was built from.
 */
#include "engine/tilemap/tile_map_colliders.h"

#include "engine/tilemap/tile_box_merge.h"

namespace engine::tilemap {
namespace {

physics::BoxListShape BoxesOf(const TileMap& map, TileLayerKind kind) {
  physics::BoxListShape shape;
  for (const CellRect& r : MergeCellsIntoBoxes(map, kind)) {
    const float w = static_cast<float>(r.max.x - r.min.x + 1);
    const float h = static_cast<float>(r.max.y - r.min.y + 1);
    shape.boxes.push_back({{r.min.x + w * 0.5f, r.min.y + h * 0.5f}, {w, h}});
  }
  return shape;
}

// A valid collider is updated in place and keeps its id, so ids held elsewhere still refer to it.
// The body and owner are used only when a collider is created.
physics::ColliderId Place(physics::PhysicsWorld& world, physics::BodyId body,
                          physics::ColliderId current, physics::BoxListShape shape, int layer,
                          const TileColliderLayers& layers) {
  if (world.IsValid(current)) {
    const physics::ColliderDef* def = world.GetColliderDef(current);
    if (def->layer != layer) world.SetLayer(current, layer);
    if (!(def->material == layers.material)) world.SetMaterial(current, layers.material);
    world.SetShape(current, shape, {});
    return current;
  }
  physics::ColliderDef def;
  def.shape = std::move(shape);
  def.layer = layer;
  def.material = layers.material;
  def.owner = layers.owner;
  return world.AddCollider(body, def);
}

}  // namespace

bool TileMapColliders::Sync(physics::PhysicsWorld& world, physics::BodyId body,
                            const TileMap& map, const TileColliderLayers& layers) {
  // The validity test also forces a rebuild when the solid collider has gone from the world though
  // the map is unchanged.
  if (built_ && revision_ == map.revision() && world.IsValid(solid_)) return false;
  solid_ = Place(world, body, solid_, BoxesOf(map, TileLayerKind::Solid), layers.solid, layers);
  if (layers.platform >= 0) {
    platform_ = Place(world, body, platform_, BoxesOf(map, TileLayerKind::Platform),
                      layers.platform, layers);
  } else if (world.IsValid(platform_)) {
    // A negative platform layer means no platform collider, so one left from an earlier build is
    // removed and its id reset.
    world.RemoveCollider(platform_);
    platform_ = {};
  }
  built_ = true;
  revision_ = map.revision();
  return true;
}

void TileMapColliders::Clear(physics::PhysicsWorld& world) {
  world.RemoveCollider(solid_);
  world.RemoveCollider(platform_);
  solid_ = platform_ = {};
  built_ = false;
}

}  // namespace engine::tilemap
