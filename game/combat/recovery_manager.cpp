/*
 * Brings a heal to the client that owns its target and changes the stats only there. OnRecovery
 * either submits at once or broadcasts the amounts in a map built by RecoveryMessage, which
 * ReadRecoveryMessage turns back into a RecoveryInfo. Both directions walk the same kAmounts
 * table, so keys and fields stay paired. SubmitRecovery tests ownership again, so a heal submitted
 * on a client that does not own the target has no effect.
 */
#include "game/combat/recovery_manager.h"

#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"

namespace game {

namespace {

std::string IdentityOf(engine::Handle<engine::GameObject> object) {
  const engine::GameObject* o = object.Get();
  const auto* id = o ? o->TryGet<UUID>() : nullptr;
  return id ? id->ID() : std::string();
}

// A heal may come from a formula or a peer: NaN would stay in the health for good, and a
// negative amount would be damage that no hook saw.
float Amount(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

struct MessageField {
  std::string_view key;
  float RecoveryInfo::*member;
};
constexpr MessageField kAmounts[] = {{"hpRecovery", &RecoveryInfo::hpRecovery},
                                     {"shieldRecovery", &RecoveryInfo::shieldRecovery},
                                     {"tempHpRecovery", &RecoveryInfo::tempHpRecovery}};

// A missing key succeeds and leaves `out` as it was, so the caller's initial value stands.
bool ReadFloat(const engine::net::ValueMap& map, std::string_view key, float& out, std::string& error) {
  auto it = map.find(key);
  if (it == map.end()) return true;
  const float* f = it->second.TryGet<float>();
  if (!f) {
    error = "heal message: '" + std::string(key) + "' is not a float";
    return false;
  }
  out = *f;
  return true;
}

}  // namespace

void RecoveryManager::OnRecovery(const RecoveryInfo& info) {
  engine::GameObject* target = info.target.Get();
  if (!target) return;
  const Entity* entity = target->TryGet<Entity>();
  // A target without an Entity falls through to SubmitRecovery, which ignores it. A foreign one is
  // never healed here, even when there is no room to send to.
  if (entity && !entity->IsMine()) {
    auto* view = target->TryGet<engine::net::NetworkView>();
    auto* service = engine::net::NetworkService::Current();
    if (view && service && service->client().InRoom())
      view->RPC("SyncSubmitRecovery", engine::net::CallTarget::All, IdentityOf(info.creator), IdentityOf(info.target),
                RecoveryMessage(info), info.hasRecoveryInfo);
    return;
  }
  SubmitRecovery(info);
}

void RecoveryManager::SubmitRecovery(RecoveryInfo info) {
  engine::GameObject* target = info.target.Get();
  if (!target || !target->activeInHierarchy()) return;
  Entity* entity = target->TryGet<Entity>();
  if (!entity || !entity->IsMine()) return;
  const EntityStats& m = entity->groupStats.entityStats;
  CurrentStats& c = entity->groupStats.currentStats;
  // The inner Amount cleans the input, the outer one the product: 20 at healingPercent 50 gives 20
  // * 1.5 = 30, while healingPercent -150 makes the factor -0.5 and the heal 0.
  info.hpRecovery = Amount(Amount(info.hpRecovery) * (m.healingPercent / 100.0f + 1.0f));
  info.shieldRecovery = Amount(info.shieldRecovery);
  info.tempHpRecovery = Amount(info.tempHpRecovery);
  if (info.hasRecoveryInfo) {
    const std::string id = IdentityOf(info.target);
    const std::pair<float, const char*> numbers[] = {
        {info.hpRecovery, kHpColor}, {info.shieldRecovery, kShieldColor}, {info.tempHpRecovery, kTempHpColor}};
    for (const auto& [amount, color] : numbers)
      if (amount >= 1) NetworkManager::SyncCreateUIDamageInfo(id, amount, false, color, info.position.xy());
  }
  if (m.excessRecover > 0) {
    // Has to run before hp is raised, as c.hp must still be the old health. With maxHp 100, hp 90
    // and a heal of 30 the excess is 30 + (90 - 100) = 20. An excess of 1 or less is not
    // converted.
    const float excess = info.hpRecovery + (c.hp - m.maxHp);
    if (excess > 1) c.tempHp += excess;
  }
  c.hp += info.hpRecovery;
  c.shield += info.shieldRecovery;
  c.tempHp += info.tempHpRecovery;
}

engine::net::ValueMap RecoveryManager::RecoveryMessage(const RecoveryInfo& info) {
  engine::net::ValueMap m;
  m.emplace("hitPointX", info.position.x);
  m.emplace("hitPointY", info.position.y);
  for (const MessageField& f : kAmounts) m.emplace(std::string(f.key), info.*f.member);
  return m;
}

bool RecoveryManager::ReadRecoveryMessage(const engine::net::ValueMap& map, RecoveryInfo& info, std::string& error) {
  float x = 0, y = 0;
  if (!ReadFloat(map, "hitPointX", x, error) || !ReadFloat(map, "hitPointY", y, error)) return false;
  // Only the position is refused for NaN or infinity; such amounts pass and become 0 in
  // SubmitRecovery.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    error = "heal message: the position is not finite";
    return false;
  }
  info.position = {x, y, 0};
  // A failure here leaves `info` partly filled, so its contents count only when the result is
  // true.
  for (const MessageField& f : kAmounts)
    if (!ReadFloat(map, f.key, info.*f.member, error)) return false;
  return true;
}

}  // namespace game
