#include "game/run/scene_director_manager.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/tilemap/tilemap.h"
#include "game/core/tag_layer_mask_manager.h"

namespace game {

void SceneDirectorManager::Awake() {
  BoundManager::Awake();
  if (groundLayer == 0) groundLayer = TagLayerMaskManager::GetLayerGround();
}

void SceneDirectorManager::AddEnemyCredits(std::int32_t amount) {
  const std::int64_t sum = static_cast<std::int64_t>(statics().EnemyCredits) + amount;
  statics().EnemyCredits = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool SceneDirectorManager::HasGroundTile(engine::Vec2 point) {
  for (auto h : GroundTileMap()) {
    const engine::tilemap::Tilemap* map = h.Get();
    if (!map) continue;
    const engine::Vec3 origin = map->gameObject().Position();
    const engine::tilemap::Cell cell = engine::tilemap::WorldToCell(point.x - origin.x, point.y - origin.y);
    for (const auto& layer : map->map.layers())
      if (map->map.Has(layer->name(), cell)) return true;
  }
  return false;
}

}  // namespace game
