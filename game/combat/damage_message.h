#pragma once
#include <cstdint>
#include <string>

#include "engine/net/value.h"
#include "game/combat/damage_info.h"

namespace game {

/// A hit as remote calls carry it, in three arguments: `numbers`, the hit point's x and y (whole
/// numbers in 1/64 unit), then damage, critical rate, critical damage and proc coefficient (each
/// an integer when whole, else a float); `flags`, the cause's bits with
/// the number flag, the compute info's presence, its on-damage and crit flags and the queue
/// flag (kDamageFlag...); and `color`, the compute info's number colour, "" for the default.
struct DamageMessage {
  engine::net::ValueArray numbers;
  std::int32_t flags = 0;
  std::string color;
};

inline constexpr std::int32_t kDamageFlagCauseBits = 0x6;  ///< DamageCause::Entity | Magic
inline constexpr std::int32_t kDamageFlagHasDamageInfo = 0x8;
inline constexpr std::int32_t kDamageFlagComputeInfo = 0x10;
inline constexpr std::int32_t kDamageFlagOnDamage = 0x20;
inline constexpr std::int32_t kDamageFlagCrit = 0x40;
inline constexpr std::int32_t kDamageFlagQueue = 0x80;

/// The message of a hit; `isQueue` rides in the flags.
DamageMessage WriteDamageMessage(const DamageInfo& info, bool isQueue = false);

/// The hit as a receiver of its message rebuilds it, without the message: the creator and target
/// given, the hit point's x and y, the numbers, cause, number flag and compute info.
DamageInfo DamageMessageCopy(const DamageInfo& info, engine::Handle<engine::GameObject> creator,
                             engine::Handle<engine::GameObject> target);

/// Rebuilds a received hit's numbers, cause, number flag and compute info into `info` (whose
/// creator and target the caller sets), and the queue flag into `isQueue`. A list of another
/// length, a place out of bounds or not in fixed point, a number that is not finite, an unknown flag bit or a colour that is not
/// "#RRGGBB" fail with `error` set, and the caller drops the hit.
bool ReadDamageMessage(const engine::net::ValueArray& numbers, std::int32_t flags, const std::string& color,
                       DamageInfo& info, bool& isQueue, std::string& error);

}  // namespace game
