#pragma once
#include <string>

namespace game {

/// The console's scene switch.
class SceneCommand {
 public:
  /// Loads the scene record `sceneID` through `SceneLoadManager::OnLoadScene`, relayed to the
  /// other clients; an unknown id logs "找不到名为 <id> 的场景!" and loads nothing.
  static void ToggleScene(std::string sceneID);
};

}  // namespace game
