/*
 * Maps the field names "id", "startLocation" and "BGAudio" to SceneData's members for the
 * reflection registry.
 */
#include "game/core/scene_data.h"

#include "engine/reflect/registry.h"

namespace game {

void SceneData::Register(engine::reflect::Registry& registry) {
  registry.Record<SceneData>("SceneData", "game.SceneData")
      .Field("id", &SceneData::id)
      .Field("startLocation", &SceneData::startLocation)
      .Field("BGAudio", &SceneData::BGAudio);
}

}  // namespace game
