#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

/// The fields of a buff definition that combat and placeholders read. The buff system's
/// definition record extends this one with its hook lists and timing.
struct BuffData {
  std::string id;
  std::string buffName;
  std::int32_t iconPriority = 0;
  std::int32_t priority = 0;
  std::int32_t maxStack = 1;
};

/// One applied buff, as combat and placeholders read it.
struct BuffInfo {
  std::shared_ptr<const BuffData> buffData;
  engine::Handle<engine::GameObject> creator;
  engine::Handle<engine::GameObject> target;
  std::int32_t curStack = 1;
};

}  // namespace game
