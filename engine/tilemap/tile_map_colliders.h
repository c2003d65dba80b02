#pragma once
#include <cstdint>

#include "engine/physics/physics_world.h"
#include "engine/tilemap/tile_map.h"

namespace engine::tilemap {

/// Where the colliders of a tile map go.
struct TileColliderLayers {
  /// Engine layer of the solid boxes (the ground layer).
  int solid = 0;
  /// Engine layer of the platform boxes; the world's platform layer makes them one-way.
  int platform = -1;
  physics::PhysicsMaterial material;
  std::uint64_t owner = 0;
};

/// Keeps a tile map's colliders in a physics world: one collider of merged boxes for the solid
/// layers and one for the platform layers, on a body placed at the map's origin. `Sync` rebuilds
/// only when the map changed since the last build, so any number of edits between two steps
/// cost one rebuild.
class TileMapColliders {
 public:
  /// Rebuilds when the map's revision moved (or on the first call). Returns whether it rebuilt.
  /// Cost: O(cells in the solid and platform layers' bounds).
  bool Sync(physics::PhysicsWorld& world, physics::BodyId body, const TileMap& map,
            const TileColliderLayers& layers);
  /// Forces the next Sync to rebuild.
  void Invalidate() { built_ = false; }
  /// Removes both colliders from the world.
  void Clear(physics::PhysicsWorld& world);

  physics::ColliderId solid() const { return solid_; }
  physics::ColliderId platform() const { return platform_; }

 private:
  bool built_ = false;
  std::uint64_t revision_ = 0;
  physics::ColliderId solid_;
  physics::ColliderId platform_;
};

}  // namespace engine::tilemap
