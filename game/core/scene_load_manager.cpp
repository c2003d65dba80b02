#include "game/core/scene_load_manager.h"

#include "game/core/network_manager.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"

namespace game {

const SceneData* SceneLoadManager::GetFirstLoadScene() {
  auto* m = instance();
  return m ? &m->firstLoadScene : nullptr;
}

const SceneData* SceneLoadManager::GetCurrentScene() {
  auto* m = instance();
  if (!m || m->currentIndex < 0 || m->currentIndex >= int(m->SceneDataList.size())) return nullptr;
  return &m->SceneDataList[std::size_t(m->currentIndex)];
}

const SceneData* SceneLoadManager::GetSceneData(const std::string& id) {
  auto* m = instance();
  if (!m) return nullptr;
  for (const SceneData& s : m->SceneDataList)
    if (s.id == id) return &s;
  return nullptr;
}

void SceneLoadManager::OnLoadScene(const SceneData* scene, bool) {
  auto* m = instance();
  if (!m || !scene) return;
  const SceneData copy = *scene;
  for (std::size_t i = 0; i < m->SceneDataList.size(); ++i)
    if (m->SceneDataList[i].id == copy.id) m->currentIndex = int(i);
  SetPlayerLocation(copy);
}

void SceneLoadManager::SetPlayerLocation(const SceneData& scene) {
  // Each client empties only its own pools: a late arrival must not destroy what the other
  // client has just placed in the new scene.
  NetworkManager::ClearPool();
  if (scene.id == "WrenfieldScene") {
    CharactersManager::ReloadCharacter();
    auto& run = CoeffManager::statics();
    run.isStart = false;
    run.TimeInSeconds = 0;
    run.StagesCompleted = 1;
  }
  if (engine::GameObject* mine = NetworkManager::GetMinePlayer())
    mine->SetPosition({scene.startLocation.x, scene.startLocation.y, 0});
}

}  // namespace game
