#pragma once
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "game/combat/modified_stats_data.h"

namespace engine {
class GameObject;
}

namespace game {

/// One active modifier on an entity.
struct ModifiedStatsInfo {
  std::shared_ptr<const ModifiedStatsData> statsData;
  engine::Handle<engine::GameObject> target;  ///< the entity modified
  float durationTimer = 0;                    ///< seconds left
  std::string buffInfo;                       ///< id of the buff that applied it; empty for none

  ModifiedStatsInfo() = default;
  ModifiedStatsInfo(std::shared_ptr<const ModifiedStatsData> statsData_, engine::Handle<engine::GameObject> target_,
                    std::string buffInfo_)
      : statsData(std::move(statsData_)), target(target_), buffInfo(std::move(buffInfo_)) {}
};

}  // namespace game
