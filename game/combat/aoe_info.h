#pragma once
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "game/combat/aoe_data.h"
#include "game/combat/aoe_movement.h"

namespace engine {
class GameObject;
}

namespace game {

/// What an area holds inside it: the objects in scan order, with a set beside them so that a
/// look-up is O(1).
struct InRangeList {
  std::vector<engine::Handle<engine::GameObject>> objects;
  std::unordered_set<engine::Handle<engine::GameObject>> set;

  bool Contains(engine::Handle<engine::GameObject> o) const { return set.count(o) != 0; }
  void Add(engine::Handle<engine::GameObject> o) {
    objects.push_back(o);
    set.insert(o);
  }
  /// Removes the element at `index` (the set forgets it unless it stands in the list twice).
  void RemoveAt(std::size_t index) {
    const auto o = objects[index];
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    if (std::find(objects.begin(), objects.end(), o) == objects.end()) set.erase(o);
  }
  void Clear() {
    objects.clear();
    set.clear();
  }
};

/// One spawn of an area record.
struct AoeInfo {
  std::shared_ptr<const AoeData> aoeData;
  engine::Handle<engine::GameObject> creator;
  float durationTimer = 0;  ///< seconds of lifetime left
  float tickTimer = 0;      ///< seconds to the next OnTick
  InRangeList entitysInRange, bulletsInRange;
  AoeMovement aoeMovement;

  AoeInfo() = default;
  AoeInfo(std::shared_ptr<const AoeData> aoeData_, engine::Handle<engine::GameObject> creator_)
      : aoeData(std::move(aoeData_)), creator(creator_) {
    if (aoeData) {
      durationTimer = aoeData->duration;
      tickTimer = aoeData->tickTime;
    }
  }
};

}  // namespace game
