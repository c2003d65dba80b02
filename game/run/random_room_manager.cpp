/*
 * Holds the stage configurations and the steps from a built level to its first enemies.
 * BeginLevelBuild empties the reports, each client announces its finished build, CountLoadComplete
 * records who did, and LoadCompleteCheck plays the arrival once the count reaches the player
 * count.
 */
#include "game/run/random_room_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/network_view.h"
#include "game/combat/record_files.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/run/boss_door_handler.h"
#include "game/run/coeff_manager.h"
#include "game/run/gate_support.h"
#include "game/run/teleporter_handler.h"
#include "game/run/scene_director_manager.h"

namespace game {

void RandomRoomManager::Awake() {
  BoundManager::Awake();
  // The gates come with the stages they lead through.
  RegisterRoomInfoTypes(world().registry());
  BossDoorHandler::RegisterType(world().registry());
  TeleporterHandler::RegisterType(world().registry());
  // The types are registered first because the records are read through the registry;
  // ResetRoomInfo then needs the filled list to choose its first entry.
  roomInfoList = LoadRegisteredRecords<RoomInfo>(world(), "Room", "Room");
  ResetRoomInfo();
}

void RandomRoomManager::ResetRoomInfo() {
  RandomRoomManager* m = instance();
  if (!m) return;
  statics().roomInfo = m->roomInfoList.empty() ? nullptr : m->roomInfoList.front();
}

namespace {

constexpr float kTraceSize = 9;
constexpr float kTraceSeconds = 0.5f;
constexpr float kCameraSkillWait = 3;
constexpr float kArrivalSkillWait = 4;

// Applies an arrival skill from the spawn gate to it; without the gate, nothing.
void ApplyOnSpawnGate(std::string_view id) {
  // The handle is resolved at each use, so a gate that vanishes during a wait is skipped.
  if (engine::GameObject* gate = RandomRoomManager::statics().spawnTeleporter.Get()) ApplyGateSkill(id, *gate);
}

}  // namespace

void RandomRoomManager::BeginLevelBuild() {
  statics().indexLoadComplete = 0;
  // Both are cleared together: actors left in the list would have their reports for the new level
  // refused as repeats.
  statics().loadCompleteActors.clear();
}

void RandomRoomManager::RandomRoomLoadComplete() {
  if (engine::net::NetworkView* view = NetworkManager::GetMineView())
    view->RPC("SyncRandomRoomLoadComplete", engine::net::CallTarget::All);
  CameraManager::SetCameraTrace(statics().spawnTeleporter, kTraceSize, kTraceSeconds);
}

bool RandomRoomManager::CountLoadComplete(std::int32_t actor) {
  auto& actors = statics().loadCompleteActors;
  if (std::find(actors.begin(), actors.end(), actor) != actors.end()) return false;
  actors.push_back(actor);
  ++statics().indexLoadComplete;
  return true;
}

engine::Routine RandomRoomManager::LoadCompleteCheck() {
  // With three players, the first two reports end here and the third goes on.
  if (CoeffManager::PlayerCount() > static_cast<float>(statics().indexLoadComplete)) co_return;
  ApplyOnSpawnGate(kArrivalCameraSkill);
  co_await engine::WaitForSeconds{kCameraSkillWait};
  ApplyOnSpawnGate(kArrivalSkill);
  co_await engine::WaitForSeconds{kArrivalSkillWait};
  // The configuration is read after both waits, so the director gets the one current at that
  // moment.
  SceneDirectorManager::StartEnemyDirector(roomInfo());
  if (engine::net::NetworkView* view = NetworkManager::GetMineView())
    view->RPC("SyncSetCameraTrace", engine::net::CallTarget::All);
}

}  // namespace game
