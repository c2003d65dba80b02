#pragma once
#include <vector>

#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

/// The live summons of one name of one creator, oldest first.
struct SummonInfo {
  std::vector<engine::Handle<engine::GameObject>> activeSummons;
};

}  // namespace game
