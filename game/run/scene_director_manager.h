#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/physics/layer_mask.h"
#include "game/core/manager_instances.h"

namespace engine::tilemap {
class Tilemap;
}

namespace game {

/// The enemy and interactable directors. Holds the director's flag until the directors spend
/// credits, the credit pool and the ground that spawns and teleports keep clear of.
class SceneDirectorManager : public BoundManager<SceneDirectorManager> {
 public:
  /// Enemies are bought and spawned while set.
  bool isEnemyDirector = false;
  /// The layers of the ground colliders that spawn and teleport clearance tests avoid; the
  /// physics settings' ground mask unless authored otherwise.
  engine::physics::LayerMask groundLayer = 0;

  /// The director's values that outlive an instance, kept by the current World.
  struct Statics : engine::Service {
    /// Credits the enemy director spends; recycled enemies give their cost back here.
    std::int32_t EnemyCredits = 0;
    /// The level's ground tile maps, filled by level building.
    std::vector<engine::Handle<engine::tilemap::Tilemap>> GroundTileMap;
  };
  /// The current World's statics, added on first use. Needs a current World.
  static Statics& statics() {
    engine::World& world = *engine::World::Current();
    if (auto* s = world.FindService<Statics>()) return *s;
    return world.AddService<Statics>();
  }
  static std::int32_t EnemyCredits() { return statics().EnemyCredits; }
  /// Adds to the credit pool, saturating at the 32-bit limits.
  static void AddEnemyCredits(std::int32_t amount);
  static std::vector<engine::Handle<engine::tilemap::Tilemap>>& GroundTileMap() { return statics().GroundTileMap; }
  /// Whether the cell holding `point` (floor, in each map's own frame) holds a tile in any layer
  /// of any ground tile map. O(maps × layers).
  static bool HasGroundTile(engine::Vec2 point);

  void Awake() override;

  /// Clears the director's flag. Nothing without a bound instance.
  static void StopEnemyDirector() {
    if (SceneDirectorManager* m = instance()) m->isEnemyDirector = false;
  }
};

}  // namespace game
