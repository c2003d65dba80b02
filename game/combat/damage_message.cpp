#include "game/combat/damage_message.h"

#include <cmath>
#include <string_view>

namespace game {

namespace {

struct HookField {
  std::string_view key;
  float DamageInfo::*member;
};
constexpr HookField kHookFields[] = {{"damage", &DamageInfo::damage},
                                     {"criticalRate", &DamageInfo::criticalRate},
                                     {"criticalDamage", &DamageInfo::criticalDamage},
                                     {"procCoefficient", &DamageInfo::procCoefficient}};

bool ReadFloat(const engine::net::ValueMap& map, std::string_view key, float& out, std::string& error) {
  auto it = map.find(key);
  if (it == map.end()) return true;
  const float* f = it->second.TryGet<float>();
  if (!f || !std::isfinite(*f)) {
    error = "hit message: '" + std::string(key) + "' is not a finite float";
    return false;
  }
  out = *f;
  return true;
}

}  // namespace

engine::net::ValueMap DamageHookMessage(const DamageInfo& info) {
  engine::net::ValueMap m;
  m.emplace("hitPointX", info.position.x);
  m.emplace("hitPointY", info.position.y);
  for (const HookField& f : kHookFields) m.emplace(std::string(f.key), info.*f.member);
  return m;
}

DamageInfo DamageMessageCopy(const DamageInfo& info, engine::Handle<engine::GameObject> creator,
                             engine::Handle<engine::GameObject> target) {
  DamageInfo copy(creator, target);
  copy.position = {info.position.x, info.position.y, 0};
  for (const HookField& f : kHookFields) copy.*f.member = info.*f.member;
  copy.damageCause = info.damageCause;
  copy.hasDamageInfo = info.hasDamageInfo;
  copy.damageComputeInfo = info.damageComputeInfo;
  return copy;
}

bool ReadDamageMessage(const engine::net::ValueMap& hook, std::int32_t cause, bool hasDamageInfo,
                       const std::string& computeInfoJson, DamageInfo& info, std::string& error) {
  constexpr std::int32_t kKnownCauses = static_cast<std::int32_t>(DamageCause::Entity) | static_cast<std::int32_t>(DamageCause::Magic);
  if ((cause & ~kKnownCauses) != 0) {
    error = "hit message: unknown damage cause " + std::to_string(cause);
    return false;
  }
  float x = 0, y = 0;
  if (!ReadFloat(hook, "hitPointX", x, error) || !ReadFloat(hook, "hitPointY", y, error)) return false;
  info.position = {x, y, 0};
  for (const HookField& f : kHookFields)
    if (!ReadFloat(hook, f.key, info.*f.member, error)) return false;
  info.damageCause = static_cast<DamageCause>(cause);
  info.hasDamageInfo = hasDamageInfo;
  return ParseDamageComputeInfo(computeInfoJson, info.damageComputeInfo, error);
}

}  // namespace game
