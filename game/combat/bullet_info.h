#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/handle.h"
#include "game/combat/bullet_data.h"
#include "game/combat/bullet_movement.h"

namespace engine {
class GameObject;
}

namespace game {

/// One spawn of a bullet record.
struct BulletInfo {
  std::shared_ptr<const BulletData> bulletData;
  engine::Handle<engine::GameObject> creator;
  float durationTimer = 0;  ///< seconds of lifetime left
  std::int32_t curHitCount = 0;
  /// Game time of the last hit on each target.
  std::unordered_map<engine::Handle<engine::GameObject>, double> bulletHits;
  BulletMovement bulletMovement;

  BulletInfo() = default;
  /// Evaluates the record's lifetime with the creator's Entity as context (0 when it does not evaluate).
  BulletInfo(std::shared_ptr<const BulletData> bulletData_, engine::Handle<engine::GameObject> creator_);
};

}  // namespace game
