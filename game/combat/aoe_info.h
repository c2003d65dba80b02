#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "game/combat/aoe_data.h"
#include "game/combat/aoe_movement.h"

namespace engine {
class GameObject;
}

namespace game {

/// What an area holds inside it: the objects in scan order, with their keys sorted beside them
/// so that a look-up is O(log n). A scan's list may name an object twice (two colliders, or
/// found by contact and by distance); the in-range lists add each once. Both vectors keep their
/// capacity when cleared, so a list refilled every step allocates nothing once grown.
struct InRangeList {
  std::vector<engine::Handle<engine::GameObject>> objects;
  std::vector<std::uint64_t> keys;  // sorted, each object's once

  static std::uint64_t KeyOf(engine::Handle<engine::GameObject> o) {
    return (std::uint64_t(o.index()) << 32) | o.generation();
  }
  bool Contains(engine::Handle<engine::GameObject> o) const {
    return std::binary_search(keys.begin(), keys.end(), KeyOf(o));
  }
  void Add(engine::Handle<engine::GameObject> o) {
    objects.push_back(o);
    const std::uint64_t key = KeyOf(o);
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key) keys.insert(at, key);
  }
  /// Removes the element at `index`, for a list that holds each object once.
  void RemoveAt(std::size_t index) {
    const auto key = std::lower_bound(keys.begin(), keys.end(), KeyOf(objects[index]));
    if (key != keys.end() && *key == KeyOf(objects[index])) keys.erase(key);
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
  }
  void Clear() {
    objects.clear();
    keys.clear();
  }
  void Reserve(std::size_t n) {
    objects.reserve(n);
    keys.reserve(n);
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
