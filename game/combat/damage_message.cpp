/*
 * Packs a hit into a number list, a flag word and a colour for a remote call, and unpacks and
 * checks it on arrival. The writer, the reader and the local copy all walk kNumberFields, so the
 * order of that table, after the two place values, is the layout of the message and must be the
 * same at both ends. ReadDamageMessage finishes its checks before it writes to `info` or
 * `isQueue`, so a refused message leaves both as they were.
 */
#include "game/combat/damage_message.h"

#include <cmath>

#include "game/combat/fixed_point.h"
#include "game/core/tool_manager.h"

namespace game {

namespace {

constexpr float DamageInfo::*kNumberFields[] = {&DamageInfo::damage, &DamageInfo::criticalRate,
                                                 &DamageInfo::criticalDamage, &DamageInfo::procCoefficient};
// The hit point's x and y come first.
constexpr std::size_t kNumberCount = 2 + std::size(kNumberFields);
// Together these bits make 0xFE, so the reader refuses bit 0 and everything from bit 8 up.
constexpr std::int32_t kKnownFlags = kDamageFlagCauseBits | kDamageFlagHasDamageInfo | kDamageFlagComputeInfo |
                                     kDamageFlagOnDamage | kDamageFlagCrit | kDamageFlagQueue;
const std::string kDefaultColor = DamageComputeInfo{}.color;
// The hit point in 1/64 unit, a third of a pixel at the game's camera.
constexpr float kPlaceSteps = 64;
// Whole numbers this small go as integers, which take fewer bytes than floats.
constexpr float kWholeLimit = 1 << 20;

engine::net::Value Place(float v) { return engine::net::Value(ToFixed(v, kPlaceSteps)); }

// The range test comes first: it is false for NaN and the infinities, which keeps the cast to an
// integer within range. 12 goes as an integer, 12.5 and 1048576 go as floats.
engine::net::Value Number(float v) {
  return std::fabs(v) < kWholeLimit && v == std::trunc(v) ? engine::net::Value(static_cast<std::int32_t>(v))
                                                          : engine::net::Value(v);
}

}  // namespace

DamageMessage WriteDamageMessage(const DamageInfo& info, bool isQueue) {
  DamageMessage m;
  m.numbers.reserve(kNumberCount);
  m.numbers.push_back(Place(info.position.x));
  m.numbers.push_back(Place(info.position.y));
  for (float DamageInfo::*f : kNumberFields) m.numbers.push_back(Number(info.*f));
  // The mask keeps the cause out of the other flags' bits. Cause 2 with the number flag on a
  // queued hit gives 0x2 | 0x8 | 0x80 = 0x8A.
  m.flags = (static_cast<std::int32_t>(info.damageCause) & kDamageFlagCauseBits) |
            (info.hasDamageInfo ? kDamageFlagHasDamageInfo : 0) | (isQueue ? kDamageFlagQueue : 0);
  if (const auto& c = info.damageComputeInfo) {
    m.flags |= kDamageFlagComputeInfo | (c->isOnDamage ? kDamageFlagOnDamage : 0) | (c->isCrit ? kDamageFlagCrit : 0);
    // The default colour travels as an empty string, which the reader turns back into its own
    // default.
    if (c->color != kDefaultColor) m.color = c->color;
  }
  return m;
}

DamageInfo DamageMessageCopy(const DamageInfo& info, engine::Handle<engine::GameObject> creator,
                             engine::Handle<engine::GameObject> target) {
  DamageInfo copy(creator, target);
  copy.position = {info.position.x, info.position.y, 0};
  for (float DamageInfo::*f : kNumberFields) copy.*f = info.*f;
  copy.damageCause = info.damageCause;
  copy.hasDamageInfo = info.hasDamageInfo;
  copy.damageComputeInfo = info.damageComputeInfo;
  return copy;
}

bool ReadDamageMessage(const engine::net::ValueArray& numbers, std::int32_t flags, const std::string& color,
                       DamageInfo& info, bool& isQueue, std::string& error) {
  if ((flags & ~kKnownFlags) != 0) {
    error = "hit message: unknown flags " + std::to_string(flags);
    return false;
  }
  // Checked before the indexing below, which relies on exactly six values.
  if (numbers.size() != kNumberCount) {
    error = "hit message: " + std::to_string(numbers.size()) + " numbers, not " + std::to_string(kNumberCount);
    return false;
  }
  float read[kNumberCount];
  for (std::size_t i = 0; i < 2; ++i) {
    const std::int32_t* q = numbers[i].TryGet<std::int32_t>();
    const auto place = q ? FromFixed(*q, kPlaceSteps) : std::nullopt;
    if (!place) {
      error = "hit message: number " + std::to_string(i) + " is not a place in fixed point";
      return false;
    }
    read[i] = *place;
  }
  for (std::size_t i = 2; i < kNumberCount; ++i) {
    const float* f = numbers[i].TryGet<float>();
    const std::int32_t* whole = numbers[i].TryGet<std::int32_t>();
    // An integer is finite by nature, so the test applies to the float form alone.
    if ((!f || !std::isfinite(*f)) && !whole) {
      error = "hit message: number " + std::to_string(i) + " is not a finite number";
      return false;
    }
    read[i] = f ? *f : static_cast<float>(*whole);
  }
  if (!color.empty() && !ToolManager::IsRgbHex(color)) {
    error = "hit message: the colour is not \"#RRGGBB\"";
    return false;
  }
  // Nothing from here on returns an error, so the caller gets a whole hit or none.
  info.position = {read[0], read[1], 0};
  for (std::size_t i = 0; i < std::size(kNumberFields); ++i) info.*kNumberFields[i] = read[2 + i];
  info.damageCause = static_cast<DamageCause>(flags & kDamageFlagCauseBits);
  info.hasDamageInfo = (flags & kDamageFlagHasDamageInfo) != 0;
  // Clears what a reused `info` may still hold when this hit has no compute info.
  info.damageComputeInfo.reset();
  if ((flags & kDamageFlagComputeInfo) != 0)
    info.damageComputeInfo = DamageComputeInfo{.isOnDamage = (flags & kDamageFlagOnDamage) != 0,
                                               .isCrit = (flags & kDamageFlagCrit) != 0,
                                               .color = color.empty() ? kDefaultColor : color};
  isQueue = (flags & kDamageFlagQueue) != 0;
  return true;
}

}  // namespace game
