#pragma once
#include <optional>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/combat/damage_cause.h"
#include "game/combat/damage_compute_info.h"

namespace engine {
class GameObject;
}

namespace game {

/// One hit, from the attacker's builder to its application. Holds handles: either end may be
/// gone by the time the hit is applied, and the applier re-checks them.
struct DamageInfo {
  engine::Handle<engine::GameObject> creator;  ///< the attacker (for shots, the entity that fired)
  engine::Handle<engine::GameObject> target;
  DamageCause damageCause = DamageCause::None;
  engine::Vec3 position;  ///< hit point; only x and y travel between clients
  float damage = 0;       ///< raw before the formula, the amount to apply after it
  float criticalRate = 0;    ///< percent, copied from the attacker's stats
  float criticalDamage = 0;  ///< percent multiplier, copied likewise
  float procCoefficient = 0;
  bool hasDamageInfo = true;  ///< whether a damage number shows
  std::optional<DamageComputeInfo> damageComputeInfo;  ///< none until the formula supplies it

  DamageInfo() = default;
  DamageInfo(engine::Handle<engine::GameObject> creator_, engine::Handle<engine::GameObject> target_)
      : creator(creator_), target(target_) {}

  /// Whether the hit lands: true unless the formula (or a peer) marked it absorbed.
  bool IsOnDamage() const { return !damageComputeInfo || damageComputeInfo->isOnDamage; }
  bool IsCrit() const { return damageComputeInfo && damageComputeInfo->isCrit; }
};

}  // namespace game
