#pragma once
// The reference fight: the shipped characters Tessaly and Mirt against 150 enemies of the roster
// on a 200 x 60 tile map with platforms, 400 live bullets and areas, and 10 buffs on every
// entity. The characters fire their Primary and Secondary on a fixed script through the input
// bindings; the enemies run their own trees and path following. Seeded: two fights built with the
// same seed run the same. The benchmark and the fight's test share it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace fight {

/// Which part of the fight a World holds.
enum class FightRole {
  Single,  ///< one World owns both characters and the enemies
  Host,    ///< co-op master: owns Tessaly and the enemies
  Guest,   ///< co-op guest: owns Mirt; the enemies are the master's copies
};

struct FightOptions {
  std::uint64_t seed = 1;
  FightRole role = FightRole::Single;
  int enemies = 150;
  /// Bullets and areas this World keeps live (its own ones only); -1: 400 alone, split 3 to 1
  /// between the host and the guest in co-op.
  int liveShots = -1;
};

/// Everything a fight World reports at once.
struct FightTally {
  std::int64_t damageDealt = 0;  ///< the run sheet's damage by player characters
  std::int64_t kills = 0;        ///< the run sheet's enemies defeated
  float money = 0;               ///< held by the characters this World owns
  std::int64_t experience = 0;   ///< collected by them, levels counted in
  int enemiesLive = 0;
  int bulletsLive = 0;
  int areasLive = 0;
};

/// The map's placement in the world: x from `kMapLeft`, y from 0, in tiles of 1 unit.
inline constexpr int kMapLeft = 1000;
inline constexpr int kMapWidth = 200;
inline constexpr int kMapHeight = 60;

/// A World started as the game starts it (headless: input and audio services without devices,
/// the core and game managers, the authored assets), current on this thread, with the shipped
/// character table and Tessaly chosen. `frameTime` is the manual frame time of `Tick`. `listen`
/// runs before start-up, to hear what it logs.
std::unique_ptr<engine::World> MakeFightWorld(const std::filesystem::path& dataDir, std::uint64_t seed,
                                              float frameTime = 0.02f,
                                              const std::function<void(engine::World&)>& listen = {});
/// Offline in the hub, as the game starts; false when the local character never arrives.
bool StartOffline(engine::World& world);

/// The fight in a started World that is in a room (offline or online). The map, the
/// characters (respawned from the shipped table: Tessaly here, Mirt on a guest) and the shots
/// are made at once; the enemies (on their owner) come from the
/// network pool as the director spawns them.
class FightScene {
 public:
  FightScene(engine::World& world, FightOptions options);

  /// One frame of the script (input, shots, respawns, buff refreshes, the characters' medic),
  /// then one frame of the World.
  void Tick(int frames = 1);
  /// The script's part of a frame alone, for callers that run the World's frames themselves.
  void BeforeFrame();

  FightTally Tally() const;
  /// The enemies this World spawned, in spawn order (a respawn takes its slot).
  const std::vector<engine::Handle<engine::GameObject>>& enemies() const { return enemies_; }
  /// The characters this World owns, the local one first.
  const std::vector<engine::Handle<engine::GameObject>>& characters() const { return characters_; }
  /// Whether every character this World owns is still up.
  bool CharactersStanding() const;
  /// The ids of the buffs every entity carries.
  static const std::vector<std::string>& BuffIds();

 private:
  struct EnemySlot {
    std::string kind;  ///< template name under "Entity/Enemy/"
    std::string path;  ///< the template's path
  };
  void BuildMap();
  void AddFixtureBuffs();
  void SpawnCharacters();
  engine::GameObject* SpawnEnemy(std::size_t slot);
  engine::Vec2 EnemySpot(std::size_t slot);
  void Script();
  void RefreshFoes();
  /// Spawns at most `limit` bullets and areas toward the live count.
  void TopUpShots(int limit);
  void RefreshBuffs();
  /// Gives the pools of the shots, timelines and effects the fight makes headroom over its
  /// opening.
  void GrowShotPools();
  void Medic();
  void Respawn();
  std::uint64_t Next();
  float Uniform(float lo, float hi);

  engine::World& world_;
  FightOptions options_;
  std::uint64_t rng_;
  std::int64_t frame_ = 0;
  std::vector<engine::Handle<engine::GameObject>> enemies_;
  std::vector<EnemySlot> slots_;
  std::vector<engine::Handle<engine::GameObject>> characters_;
  std::vector<engine::Handle<engine::GameObject>> areas_;
  // Refreshed now and then: the hostile entities and the player characters seen here.
  std::vector<engine::Handle<engine::GameObject>> foes_;
  std::vector<engine::Handle<engine::GameObject>> players_;
};

}  // namespace fight
