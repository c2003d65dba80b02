#pragma once
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

/// Who hurt an entity and how much: an insertion-ordered table of attackers to threat, which
/// `Order` sorts highest first. Lookups are linear; tables hold a handful of attackers.
struct EntityThreat {
  using Entry = std::pair<engine::Handle<engine::GameObject>, float>;
  /// Attackers an entity has room for from the start.
  static constexpr std::size_t kAttackersAtOnce = 8;

  std::vector<Entry> threatList;
  /// The attacker of the last hit taken (a kill is credited to it).
  engine::Handle<engine::GameObject> lastDamageTarget;
  float lastDamage = 0;

  bool Has(engine::Handle<engine::GameObject> attacker) const;
  /// Adds to the attacker's threat; a new entry goes at the end.
  void Add(engine::Handle<engine::GameObject> attacker, float value);
  /// threat = max(0, threat - value) when the attacker has an entry.
  void Take(engine::Handle<engine::GameObject> attacker, float value);
  /// Highest threat first, equal threats in their previous order; destroyed attackers dropped.
  void Order();
  void Clear() { threatList.clear(); }
};

}  // namespace game
