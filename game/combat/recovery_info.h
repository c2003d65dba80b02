#pragma once
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace game {

/// One heal: health, shield and temporary health restored at once. Holds handles, as a hit
/// does: the applier re-checks both ends.
struct RecoveryInfo {
  engine::Handle<engine::GameObject> creator;  ///< the healer (an object with an Entity)
  engine::Handle<engine::GameObject> target;   ///< the entity healed
  engine::Vec3 position;  ///< where the numbers appear; only x and y travel between clients
  float hpRecovery = 0;
  float shieldRecovery = 0;
  float tempHpRecovery = 0;
  bool hasRecoveryInfo = true;  ///< whether numbers show

  RecoveryInfo() = default;
  RecoveryInfo(engine::Handle<engine::GameObject> creator_, engine::Handle<engine::GameObject> target_)
      : creator(creator_), target(target_) {}
};

}  // namespace game
