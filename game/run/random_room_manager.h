#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "game/core/manager_instances.h"
#include "game/run/room_info.h"

namespace game {

/// The level generator's stage configurations: every `RoomInfo` of assets/Data/Room in path
/// order, entry k serving stage k + 1, and the current stage's configuration.
class RandomRoomManager : public BoundManager<RandomRoomManager> {
 public:
  std::vector<std::shared_ptr<const RoomInfo>> roomInfoList;

  /// The current stage's values of one World.
  struct Statics : engine::Service {
    std::shared_ptr<const RoomInfo> roomInfo;
    /// The spawn gate of the current level, placed by the level generator on the master.
    engine::Handle<engine::GameObject> spawnTeleporter;
    /// Clients that have reported the current level built, and which ones.
    std::int32_t indexLoadComplete = 0;
    std::vector<std::int32_t> loadCompleteActors;
  };
  /// The current World's statics, added on first use. Needs a current World.
  static Statics& statics() {
    engine::World& world = *engine::World::Current();
    if (auto* s = world.FindService<Statics>()) return *s;
    return world.AddService<Statics>();
  }
  /// The current stage's configuration; null before the first is chosen or with none authored.
  static std::shared_ptr<const RoomInfo> roomInfo() { return statics().roomInfo; }

  /// Loads the configurations; the first becomes current.
  void Awake() override;

  /// Back to the first stage's configuration. Nothing without a bound instance.
  static void ResetRoomInfo();

  /// The arrival skills played on the spawn gate once every client has built the level.
  static constexpr std::string_view kArrivalCameraSkill = "Boss大门_离开效果_相机设置";
  static constexpr std::string_view kArrivalSkill = "便利店冰箱_进入新关卡";

  /// A new level is being built: no client has reported it yet. Run by the level generator as
  /// it starts building.
  static void BeginLevelBuild();
  /// This client has built the level: "SyncRandomRoomLoadComplete" to every client on its
  /// player's view, and the camera follows the spawn gate (the local player without one) at
  /// size 9 within 0.5 s.
  static void RandomRoomLoadComplete();
  /// On the master: counts `actor`'s report of the current level; false when it has already
  /// reported this level (a repeated report counts once).
  static bool CountLoadComplete(std::int32_t actor);
  /// The master's arrival sequence, once every player has reported: the two arrival skills on
  /// the spawn gate 3 s apart, 4 s later the enemy director, then "SyncSetCameraTrace" to all.
  /// Nothing while fewer clients than `PlayerCount` have reported.
  static engine::Routine LoadCompleteCheck();
};

}  // namespace game
