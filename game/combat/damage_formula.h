#pragma once
#include <functional>

#include "game/combat/current_stats.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity_stats.h"

namespace game {

/// A uniform roll in [0, 100], both ends included, from the client's general random source.
using DamageRoll = std::function<float()>;

/// The damage formula on a record, in place: the critical roll, the attacker's bonuses against
/// bosses and elites (crystalVeskel), healthy targets (brisoltMedal) and the elite execute
/// (dravina), then the target's invincibility, armour (both signs), flat resistance (at least 1
/// left), dodge and percent resistance (effective range [-300, 100]). `attacker` and `target` are
/// final stat blocks, `targetCurrent` the target's current values. The applied amount is never
/// negative or NaN.
void ComputeDamage(DamageInfo& info, const EntityStats& attacker, const EntityStats& target,
                   const CurrentStats& targetCurrent, const DamageRoll& roll);

}  // namespace game
