/*
 * Resolves the id to a scene record before anything loads, so OnLoadScene is never handed a null
 * scene.
 */
#include "game/combat/scene_command.h"

#include "engine/core/log.h"
#include "game/core/scene_load_manager.h"

namespace game {

void SceneCommand::ToggleScene(std::string sceneID) {
  const SceneData* scene = SceneLoadManager::GetSceneData(sceneID);
  if (!scene) {
    engine::LogInfo("找不到名为 {} 的场景!", sceneID);
    return;
  }
  SceneLoadManager::OnLoadScene(scene, true);
}

}  // namespace game
