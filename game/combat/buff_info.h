#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "game/combat/buff_data.h"

namespace engine {
class GameObject;
}

namespace game {

/// One applied buff, owned by its handler's list.
struct BuffInfo {
  std::shared_ptr<const BuffData> buffData;
  engine::Handle<engine::GameObject> creator;  ///< who applied it first
  engine::Handle<engine::GameObject> target;   ///< the entity that holds it
  float durationTimer = 0;  ///< seconds left, set when applied
  float tickTimer = 0;      ///< seconds to the next OnTick
  std::int32_t curStack = 1;
  std::vector<engine::Handle<engine::GameObject>> stackCreator;  ///< the creator of each stack, oldest first

  BuffInfo() = default;
  BuffInfo(std::shared_ptr<const BuffData> buffData_, engine::Handle<engine::GameObject> creator_,
           engine::Handle<engine::GameObject> target_)
      : buffData(std::move(buffData_)), creator(creator_), target(target_) {}
};

}  // namespace game
