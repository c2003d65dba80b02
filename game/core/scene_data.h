#pragma once
#include <string>

#include "engine/core/math.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// The authored record of one gameplay scene, from "Data/Scene".
struct SceneData {
  /// The engine scene's name (assets/Scenes/<id>.json), loaded additively by it; the key of
  /// `SceneLoadManager.GetSceneData`.
  std::string id;
  /// Where the local character is put on arrival, in world units (z = 0).
  engine::Vec2 startLocation;
  /// The scene's music: a music id, the first word of a clip name under "Audio/BGM".
  std::string BGAudio;

  static void Register(engine::reflect::Registry& registry);
};

}  // namespace game
