#include "game/core/scene_load_manager.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/item_manager.h"
#include "game/combat/particle_manager.h"
#include "game/combat/record_files.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_custom_track.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

constexpr float kExitMovieSeconds = 0.5f;
constexpr float kCameraSize = 9;
constexpr float kCameraSizeSeconds = 0.5f;

// "SyncLoadScene" with the local character's identity and the scene id, to the others on the
// local player's own view.
void SendLoadScene(const std::string& sceneId) {
  engine::GameObject* mine = NetworkManager::GetMinePlayer();
  engine::net::NetworkView* view = NetworkManager::GetMineView();
  if (!mine || !view) {
    engine::LogWarning("[Scene] no local character: {} is not sent to the others", sceneId);
    return;
  }
  const UUID* uuid = mine->TryGet<UUID>();
  view->RPC("SyncLoadScene", engine::net::CallTarget::Others, uuid ? uuid->ID() : std::string(), sceneId);
}

template <class T>
T* Panel(engine::Handle<T> UIManager::*panel) {
  UIManager* hub = UIManager::instance();
  return hub ? (hub->*panel).Get() : nullptr;
}

}  // namespace

void SceneLoadManager::Awake() {
  BoundManager<SceneLoadManager>::Awake();
  // One file at a time: a bad record costs only itself, not the hub.
  for (const auto& record : LoadRegisteredRecords<SceneData>(world(), kDataKind, "Scene")) SceneDataList.push_back(*record);
  if (!GetSceneData(firstLoadScene)) engine::LogError("[Scene] no scene record for the hub {}", firstLoadScene);
}

bool SceneLoadManager::isLoading() const { return world().routines().IsRunning(change_); }

const SceneData* SceneLoadManager::GetFirstLoadScene() {
  SceneLoadManager* m = instance();
  return m ? GetSceneData(m->firstLoadScene) : nullptr;
}

const SceneData* SceneLoadManager::GetCurrentScene() {
  SceneLoadManager* m = instance();
  return m && m->currentScene ? &*m->currentScene : nullptr;
}

const SceneData* SceneLoadManager::GetSceneData(const std::string& id) {
  SceneLoadManager* m = instance();
  if (!m) return nullptr;
  for (const SceneData& s : m->SceneDataList)
    if (s.id == id) return &s;
  return nullptr;
}

void SceneLoadManager::OnLoadScene(const SceneData* scene, bool isRpc) {
  SceneLoadManager* m = instance();
  if (!m) return;
  if (!scene) {
    engine::LogError("[Scene] no scene record to load: the scene stays as it is");
    return;
  }
  // A copy: the caller may hand in `currentScene` itself, which the change rewrites.
  const SceneData target = *scene;
  if (m->isLoading()) {
    engine::LogInfo("[Scene] {} waits for the scene change under way", target.id);
    m->pending_ = target;
  } else {
    m->change_ = m->StartRoutine(ChangeScene(m->HandleAs<SceneLoadManager>(), target));
  }
  if (isRpc && NetworkManager::IsMasterClient()) SendLoadScene(target.id);
}

void SceneLoadManager::SyncLoadScene(const engine::net::RemoteCallInfo& info, const std::string& sceneId) {
  if (!info.senderIsMaster) {
    engine::LogWarning("[Scene] SyncLoadScene from actor {}, not the master: dropped", info.sender);
    return;
  }
  const SceneData* scene = GetSceneData(sceneId);
  if (!scene) {
    engine::LogWarning("[Scene] SyncLoadScene names no scene record: dropped");
    return;
  }
  OnLoadScene(scene, false);
}

engine::Routine SceneLoadManager::ChangeScene(engine::Handle<SceneLoadManager> self, SceneData scene) {
  for (;;) {
    co_await UnloadRoutine(self);
    // A request made meanwhile is loaded in place of this one.
    if (SceneLoadManager* m = self.Get(); m && m->pending_) scene = *std::exchange(m->pending_, std::nullopt);
    co_await LoadRoutine(self, scene);
    SceneLoadManager* m = self.Get();
    if (!m) co_return;
    // Superseded during the load: no music and no arrival for a scene that is left at once.
    if (!m->pending_ && m->loadedScene_ == scene.id) {
      if (AudioManager* audio = AudioManager::instance()) audio->PlayBGSound(scene.BGAudio);
      SetPlayerLocation(scene);
      m = self.Get();
      if (!m) co_return;
    }
    // The arrival itself may have asked for the next change.
    if (m->pending_) {
      scene = *std::exchange(m->pending_, std::nullopt);
      continue;
    }
    if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu()) menu->StartRoutine(TransitionMenuHandler::PlayArrowEnd(menu->HandleAs<TransitionMenuHandler>()));
    co_return;
  }
}

engine::Routine SceneLoadManager::UnloadRoutine(engine::Handle<SceneLoadManager> self) {
  SceneLoadManager* m = self.Get();
  if (!m) co_return;
  if (AudioManager* audio = AudioManager::instance()) audio->StopBGSound();
  const std::string loaded = std::exchange(m->loadedScene_, std::string());
  if (loaded.empty()) co_return;
  // The fade runs on while the scene goes.
  const engine::SceneOperation unload = m->world().UnloadScene(loaded);
  co_await unload;
}

engine::Routine SceneLoadManager::LoadRoutine(engine::Handle<SceneLoadManager> self, SceneData scene) {
  SceneLoadManager* m = self.Get();
  if (!m) co_return;
  m->currentScene = scene;
  const engine::SceneOperation load = m->world().LoadSceneAdditive(scene.id);
  co_await load;
  m = self.Get();
  if (!m) co_return;
  if (load.failed()) {
    // The engine has logged why; without the scene there is nowhere to arrive.
    engine::LogError("[Scene] {} did not load: no arrival", scene.id);
    m->currentScene.reset();
    co_return;
  }
  m->loadedScene_ = scene.id;
}

void SceneLoadManager::SetPlayerLocation(const SceneData& scene) {
  if (UICustomTrack* track = Panel(&UIManager::customTrack)) track->ClearTrack();
  // Looping particles would otherwise play on for good.
  ParticleManager::StopParticles();
  // Each client empties only its own pools: a late arrival must not destroy what the other
  // client has just placed in the new scene.
  NetworkManager::ClearPool();
  if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu()) menu->PlayExitMovieMode(kExitMovieSeconds);
  if (scene.id == kHubScene) {
    SceneDirectorManager::StopEnemyDirector();
    CharactersManager::ReloadCharacter();
    if (FinishMenuHandler* finish = UIManager::GetFinishMenu()) finish->PlayCloseFinshAnimation();
    if (UIHudHandler* hud = Panel(&UIManager::hudHandler)) hud->ChangeQuest("暂时没有目标");
    if (ArchiveManager* archive = ArchiveManager::instance()) archive->ClearGameStats();
    auto& run = CoeffManager::statics();
    run.isStart = false;
    run.TimeInSeconds = 0;
    run.StagesCompleted = 1;
    RandomRoomManager::ResetRoomInfo();
    if (MessageBarHandler* bar = Panel(&UIManager::messageHandler)) bar->ClearMessages();
    if (ItemManager* items = ItemManager::instance()) items->enemyItems.clear();
    UIManager::PlayStopBlur();
  } else {
    CameraManager::SetIsFrontSightTrace(true);
    CameraManager::SetCameraTrace({}, kCameraSize, kCameraSizeSeconds);
  }
  if (engine::GameObject* mine = NetworkManager::GetMinePlayer())
    mine->SetPosition({scene.startLocation.x, scene.startLocation.y, 0});
  engine::LogInfo("到达场景: {}", scene.id);
}

}  // namespace game
