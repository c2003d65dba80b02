#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/core/manager_instances.h"

namespace game {

/// The record of one gameplay scene.
struct SceneData {
  std::string id;
  engine::Vec2 startLocation;
};

/// Scene changes and the arrival in a scene. Until the gameplay scenes exist as assets a
/// change completes at once: the record becomes current and the arrival runs.
class SceneLoadManager : public BoundManager<SceneLoadManager> {
 public:
  /// The hub's record: entered after joining a room.
  SceneData firstLoadScene{"WrenfieldScene", {0, 0}};
  /// Every scene record, in load order.
  std::vector<SceneData> SceneDataList{{"WrenfieldScene", {0, 0}}, {"LevelScene", {0, 0}}, {"Boss1Scene", {0, 0}}};
  /// Index in SceneDataList of the current scene; -1 before the first load.
  int currentIndex = -1;

  static const SceneData* GetFirstLoadScene();
  /// The scene loaded now, or null before the first load.
  static const SceneData* GetCurrentScene();
  /// The first record with that id, or null.
  static const SceneData* GetSceneData(const std::string& id);
  /// Changes to the scene and performs the arrival; a null record changes nothing.
  static void OnLoadScene(const SceneData* scene, bool isRpc);
  /// The arrival: this client empties its own pools, the hub resets the run and makes the
  /// character again, and the local character is put at the start location.
  static void SetPlayerLocation(const SceneData& scene);
};

}  // namespace game
