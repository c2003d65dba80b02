#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "game/combat/bullet_data.h"
#include "game/combat/bullet_movement.h"

namespace engine {
class GameObject;
}

namespace game {

/// When a bullet last hit each target, sorted by handle: O(log n) to find, O(n) to add. Cleared,
/// it keeps its storage, so that a pooled bullet's next life allocates nothing for its hits.
struct BulletHits {
  struct Entry {
    engine::Handle<engine::GameObject> target;
    double time = 0;  ///< game time of the last hit
  };
  std::vector<Entry> entries;

  /// The entry of `target`, added with `time` when it has none; second is whether it was added.
  std::pair<Entry*, bool> try_emplace(engine::Handle<engine::GameObject> target, double time) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), Key(target),
                                     [](const Entry& e, std::uint64_t key) { return Key(e.target) < key; });
    if (at != entries.end() && at->target == target) return {&*at, false};
    return {&*entries.insert(at, {target, time}), true};
  }
  void clear() { entries.clear(); }
  void reserve(std::size_t n) { entries.reserve(n); }

 private:
  static std::uint64_t Key(engine::Handle<engine::GameObject> o) { return (std::uint64_t(o.index()) << 32) | o.generation(); }
};

/// One spawn of a bullet record.
struct BulletInfo {
  std::shared_ptr<const BulletData> bulletData;
  engine::Handle<engine::GameObject> creator;
  float durationTimer = 0;  ///< seconds of lifetime left
  std::int32_t curHitCount = 0;
  /// Game time of the last hit on each target.
  BulletHits bulletHits;
  BulletMovement bulletMovement;

  BulletInfo() = default;
  /// Evaluates the record's lifetime with the creator's Entity as context (0 when it does not evaluate).
  BulletInfo(std::shared_ptr<const BulletData> bulletData_, engine::Handle<engine::GameObject> creator_);
};

}  // namespace game
