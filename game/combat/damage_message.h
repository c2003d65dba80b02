#pragma once
#include <string>

#include "engine/net/value.h"
#include "game/combat/damage_info.h"

namespace game {

/// The hook message map of a hit as remote calls carry it: "hitPointX", "hitPointY", "damage",
/// "criticalRate", "criticalDamage", "procCoefficient".
engine::net::ValueMap DamageHookMessage(const DamageInfo& info);

/// The hit as a receiver of its message rebuilds it, without the message: the creator and target
/// given, the hit point's x and y, the numbers, cause, number flag and compute info.
DamageInfo DamageMessageCopy(const DamageInfo& info, engine::Handle<engine::GameObject> creator,
                             engine::Handle<engine::GameObject> target);

/// Rebuilds a received hit's numbers, cause, number flag and compute info into `info` (whose
/// creator and target the caller sets). Missing keys read 0; values that are not finite floats,
/// a cause outside the known flags or malformed compute-info JSON fail with `error` set, and
/// the caller drops the hit.
bool ReadDamageMessage(const engine::net::ValueMap& hook, std::int32_t cause, bool hasDamageInfo,
                       const std::string& computeInfoJson, DamageInfo& info, std::string& error);

}  // namespace game
