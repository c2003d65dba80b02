#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "game/core/manager_instances.h"
#include "game/core/scene_data.h"

namespace engine::net {
struct RemoteCallInfo;
}

namespace game {

/// Scene changes and the arrival in a scene. One gameplay scene at a time is loaded
/// additively on top of the persistent scene: a change fades the music out, unloads the old
/// scene, loads the new one, starts its music, performs the arrival and uncovers the screen.
///
/// One change runs at a time. A request made while one is under way waits as the one pending
/// request, replacing any older pending one: the latest request wins, and no scene is loaded
/// twice.
class SceneLoadManager : public BoundManager<SceneLoadManager> {
 public:
  /// The data kind of the scene records: assets/Data/Scene/*.json.
  static constexpr const char* kDataKind = "Scene";
  static constexpr const char* kHubScene = "WrenfieldScene";

  /// The id of the hub's record: the scene entered after joining a room, where a new
  /// character is made.
  std::string firstLoadScene = kHubScene;
  /// The record of the gameplay scene being loaded or loaded now; empty until the first load.
  std::optional<SceneData> currentScene;
  /// Every record of "Data/Scene", in path order.
  std::vector<SceneData> SceneDataList;

  /// Loads the records: a room may be joined in the first frame, before Start runs.
  void Awake() override;

  /// The hub's record, or null when it is missing.
  static const SceneData* GetFirstLoadScene();
  /// The scene being loaded or loaded now, or null before the first load.
  static const SceneData* GetCurrentScene();
  /// The first record with that id, or null.
  static const SceneData* GetSceneData(const std::string& id);
  /// Changes to the scene (or, during a change, makes it the pending request). With `isRpc`
  /// on the master client it also sends "SyncLoadScene" to the others on the local player's
  /// view. A null record changes nothing.
  static void OnLoadScene(const SceneData* scene, bool isRpc);
  /// The arrival, run by every client for itself: markers cleared, this client's pools
  /// emptied, letterbox left; in the hub the run is reset and the character made again,
  /// elsewhere the camera follows the character; then the character goes to the start
  /// location. Logs "到达场景: <id>".
  static void SetPlayerLocation(const SceneData& scene);
  /// Receiver of "SyncLoadScene": the master's scene change, carried out without relay. Any
  /// other sender, or an id without a record, is dropped with a log line.
  static void SyncLoadScene(const engine::net::RemoteCallInfo& info, const std::string& sceneId);

  /// Whether a scene change is under way.
  bool isLoading() const;
  /// The request waiting for the change under way, if any.
  const std::optional<SceneData>& pendingScene() const { return pending_; }

 private:
  // Static, so that the routine frames hold the manager's handle and never `this`.
  static engine::Routine ChangeScene(engine::Handle<SceneLoadManager> self, SceneData scene);
  static engine::Routine UnloadRoutine(engine::Handle<SceneLoadManager> self);
  static engine::Routine LoadRoutine(engine::Handle<SceneLoadManager> self, SceneData scene);

  engine::RoutineHandle change_;
  std::optional<SceneData> pending_;
  /// The engine scene this manager has loaded, to unload on the next change.
  std::string loadedScene_;
};

}  // namespace game
