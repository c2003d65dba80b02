#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/physics/layer_mask.h"
#include "game/combat/elite_info.h"
#include "game/core/manager_instances.h"
#include "game/run/room_info.h"

namespace engine::tilemap {
class Tilemap;
}

namespace game {

/// The enemy and interactable directors. Holds the director's flag, the credit pool, the ground
/// that spawns and teleports keep clear of, and the spawn and wave routines that the master runs
/// (the continuous director's decisions are not built yet).
class SceneDirectorManager : public BoundManager<SceneDirectorManager> {
 public:
  /// The largest batch of one kind a peer may ask the master to spawn.
  static constexpr std::int32_t kMaxRequestedSpawns = 16;
  /// A peer's wave may cost at most this many times the stage's enemy credits.
  static constexpr std::int32_t kMaxRequestedWaveRatio = 10;
  /// Spots drawn for one spawn before it is given up.
  static constexpr int kSpawnSpotTries = 64;
  /// The authored elite tiers (`eliteLevels1`, `eliteLevels2`), read when the manager wakes.
  static constexpr const char* kEliteTiersPath = "Settings/EnemyDirector.json";

  /// Enemies are bought and spawned while set.
  bool isEnemyDirector = false;
  /// The enemy cap.
  std::int32_t enemyCountMax = 20;
  /// The lower and the upper elite tier: the item that makes an enemy elite and its price.
  std::vector<EliteInfo> eliteLevels1;
  std::vector<EliteInfo> eliteLevels2;
  /// The layers of the ground colliders that spawn and teleport clearance tests avoid; the
  /// physics settings' ground mask unless authored otherwise.
  engine::physics::LayerMask groundLayer = 0;

  /// The director's values that outlive an instance, kept by the current World.
  struct Statics : engine::Service {
    /// Credits the enemy director spends; recycled enemies give their cost back here.
    std::int32_t EnemyCredits = 0;
    /// The enemies at the last count.
    std::int32_t EnemyCount = 0;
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

  /// Registers the authored fields, the elite tiers, for reading.
  static void Register(engine::reflect::Registry& registry);
  /// Reads the elite tiers; a file that does not read is one error naming it, and no tier.
  void Awake() override;
  /// On the frame after the first, once the items have loaded, drops each tier entry whose item
  /// no record has, with one error naming the file and the field path.
  void Start() override;

  /// Counts the active objects tagged "Entity" whose name holds "Entity" (the enemy and boss
  /// templates are named so) and keeps the count in `EnemyCount`.
  static std::int32_t GetEnemyCount();
  /// One enemy of the kind (two under the swarming extension) at free spots 10 to 35 from a
  /// random player, announced by the spawn effect 0.9 s before it comes, at the run's enemy
  /// level, given `itemID` (under nightmare a random elite item when empty) and, under evolve,
  /// the run's enemy items. Nothing above the cap + 5. Start it on the instance.
  static engine::Routine SpawnEnemy(GenerateEnemyInfo enemyInfo, std::string itemID);
  /// One wave: `credits` (scaled by the players, cut under nightmare) spent a quarter second
  /// apart on the stage's kinds by weight, elites while the budget allows; at the cap what is
  /// left goes to the continuous director's pool. Start it on the instance.
  static engine::Routine StartInstantaneousEnemyDirector(std::shared_ptr<const RoomInfo> roomInfo, std::int32_t credits);

  /// `count` enemies of entry `index` of the stage's kinds, started on the master; a client
  /// that is not the master asks the master with "SyncRequestSpawnEntity"(index, count) on its
  /// player's view, since the master owns every enemy.
  static void RequestSpawnEntity(std::int32_t index, std::int32_t count);
  /// A wave of `credits` for the current stage, likewise ("SyncRequestEnemyDirector"(credits)).
  static void RequestEnemyDirector(std::int32_t credits);
  /// On the master: the spawns of a request, once its bounds are checked (an index inside the
  /// stage's kinds, 1 to kMaxRequestedSpawns); anything else is dropped with one log line.
  static void SpawnEntities(std::int32_t index, std::int32_t count);
  /// On the master: a wave of a request, once checked (a stage, 1 to kMaxRequestedWaveRatio ×
  /// its credits).
  static void StartWave(std::int32_t credits);
  /// Whether this client decides for the room: the master, or offline.
  static bool DecidesHere();

  /// Switches the continuous director on; with a stage, its pool becomes the stage's enemy
  /// credits × (int)(`PlayerCount` × 0.5 + 0.5).
  static void StartEnemyDirector(const std::shared_ptr<const RoomInfo>& roomInfo);
  /// Clears the director's flag. Nothing without a bound instance.
  static void StopEnemyDirector() {
    if (SceneDirectorManager* m = instance()) m->isEnemyDirector = false;
  }
};

}  // namespace game
