/*
 * Keeps the run's shared numbers in step between clients and pays out rewards. `GiveExpOrGold`
 * pays a receiver owned here at once; for a remote one it either sends the reward directly or lets
 * `AddReward` sum it until `LateUpdate` sends the sums. `FixedUpdate` runs two timers, one for the
 * master's broadcast of `CoeffMessage`, which `ApplyCoeff` reads under the same keys, and one for
 * the player count. Statue points change through `EditStatuePoint`, which sends the result when
 * this client is the master.
 */
#include "game/run/coeff_manager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/combat/entity_ref.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"

namespace game {

namespace {

// The halving comes before the truncation. With `Coeff` 1.5 and a value of 5 the product is 7.5,
// paid as 7; under `extendSwarming` it is 3.75, paid as 3.
std::int32_t EnemyReward(float value) {
  const CoeffManager* m = CoeffManager::instance();
  float reward = CoeffManager::statics().Coeff * value;
  if (m && m->extendSwarming) reward *= 0.5f;
  return engine::expr::TruncateToInt32(reward);
}

// The view run-wide calls go on, while in a room; null otherwise.
engine::net::NetworkView* RunView() {
  auto* service = engine::net::NetworkService::Current();
  if (!service || !service->client().InRoom()) return nullptr;
  return NetworkManager::GetMineView();
}

constexpr std::string_view kDifficultyKey = "难度等级";
constexpr std::string_view kStageKey = "当前阶段";
constexpr std::string_view kTimeKey = "当前时间-秒";
constexpr std::string_view kModeKey = "游戏模式";

// Pairs a message key with the flag it carries. `CoeffMessage` and `ApplyCoeff` walk the same
// table, so a new flag needs just one row in it to be both sent and read.
struct ExtendKey {
  std::string_view key;
  bool CoeffManager::*flag;
};
constexpr ExtendKey kExtendKeys[] = {
    {"贪婪", &CoeffManager::extendGreed},    {"妄想", &CoeffManager::extendDelusion},
    {"蜂拥", &CoeffManager::extendSwarming}, {"梦魇", &CoeffManager::extendNightmare},
    {"进化", &CoeffManager::extendEvolve},   {"恶魔", &CoeffManager::extendDemon},
};

// A finite float under `key`, or null.
const float* FiniteAt(const engine::net::ValueMap& map, std::string_view key) {
  const auto it = map.find(key);
  if (it == map.end()) return nullptr;
  const float* f = it->second.TryGet<float>();
  // NaN would pass through `std::clamp` unchanged, so it is turned away here together with the
  // infinities.
  return f && std::isfinite(*f) ? f : nullptr;
}

}  // namespace

std::int32_t CoeffManager::ComputeEnemyExpReward(float value) { return EnemyReward(value); }

std::int32_t CoeffManager::ComputeEnemyGoldReward(float value) { return EnemyReward(value); }

void CoeffManager::GiveExpOrGold(const engine::GameObject& creator, engine::GameObject& target, GiveType giveType,
                                 bool computeFromKilled, float value) {
  auto* service = engine::net::NetworkService::Current();
  // Offline the call would only loop back to this client, the owner of everything: paid here.
  const bool offline = service && service->client().IsOfflineMode();
  auto* receiver = target.TryGet<Entity>();
  if (auto* view = target.TryGet<engine::net::NetworkView>(); view && !offline) {
    if (!service || !service->client().InRoom()) return;
    if (receiver && receiver->IsMine()) {
      receiver->ApplyExpOrGold(creator.TryGet<Entity>(), giveType, computeFromKilled, value);
      return;
    }
    // Only a giver owned here passes the receiver's check, so only its rewards are summed.
    const auto* giverView = creator.TryGet<engine::net::NetworkView>();
    if (CoeffManager* m = instance(); m && !computeFromKilled && giverView && giverView->isMine()) {
      // Each amount is truncated before it is summed, so two rewards of 2.9 add up to 4, not 5.
      // Rewards with `computeFromKilled` stay out of the sum, because `SendReward` passes false
      // for that flag.
      m->AddReward(target, giveType, EntityRefOf(&creator), engine::expr::TruncateToInt32(value));
      return;
    }
    view->RPC("SyncGiveExpOrGold", engine::net::CallTarget::All, EntityRefOf(&creator),
              static_cast<std::int32_t>(giveType), computeFromKilled, value);
    return;
  }
  // Reached by targets without a view and, offline, by targets with one too. Offline the receiver
  // must also be owned here.
  if (receiver && (!offline || receiver->IsMine()))
    receiver->ApplyExpOrGold(creator.TryGet<Entity>(), giveType, computeFromKilled, value);
}

void CoeffManager::AddReward(engine::GameObject& target, GiveType giveType, engine::net::Value giver,
                             std::int32_t amount) {
  // The receiver pays nothing for these.
  if (amount <= 0) return;
  // A float carries the sum exactly up to 2^24.
  constexpr std::int64_t kExactLimit = std::int64_t{1} << 24;
  const auto h = target.handle();
  // Target and kind make the key; the giver does not. Rewards from several givers to one target
  // share an entry, which is sent under the giver added last.
  auto it = std::find_if(pendingRewards_.begin(), pendingRewards_.end(),
                         [&](const PendingReward& r) { return r.target == h && r.giveType == giveType; });
  if (it == pendingRewards_.end()) it = pendingRewards_.insert(pendingRewards_.end(), {h, giveType, {}, 0});
  // What has gathered is sent first when the next amount would pass the limit: 16,777,000 pending
  // plus 500 exceeds 16,777,216, so 16,777,000 goes out and the entry restarts with 500.
  if (it->amount + amount > kExactLimit) {
    SendReward(*it);
    it->amount = 0;
  }
  it->amount += amount;
  it->giver = std::move(giver);
}

void CoeffManager::SendReward(const PendingReward& reward) {
  engine::GameObject* target = reward.target.Get();
  auto* view = target ? target->TryGet<engine::net::NetworkView>() : nullptr;
  // A target destroyed since the reward was added resolves to null, and its sum is dropped.
  if (!view || reward.amount <= 0) return;
  view->RPC("SyncGiveExpOrGold", engine::net::CallTarget::All, reward.giver, static_cast<std::int32_t>(reward.giveType),
            false, static_cast<float>(reward.amount));
}

void CoeffManager::LateUpdate() {
  for (const PendingReward& r : pendingRewards_) SendReward(r);
  pendingRewards_.clear();
}

// The edit is applied here first, and the master then sends the resulting state rather than the
// edit: with 3 points, an Add of 2 sends 5. `value` counts only for Add and Set.
void CoeffManager::EditStatuePoint(StatuePointType type, std::int32_t value) {
  CoeffManager* m = instance();
  if (!m) return;
  switch (type) {
    // The sum is made in double, which holds it exactly, so a total beyond the int32 range does
    // not overflow before the conversion.
    case StatuePointType::Add: m->curStatue = engine::expr::TruncateToInt32(double(m->curStatue) + value); break;
    case StatuePointType::Set: m->curStatue = value; break;
    case StatuePointType::Clear:
      m->curStatue = 0;
      m->isDoorOpen = false;
      m->isBossKill = false;
      break;
    case StatuePointType::Open: m->isDoorOpen = true; break;
    case StatuePointType::BossKill:
      m->isBossKill = true;
      engine::LogInfo("设置BossKill为true");
      if (engine::net::NetworkView* view = RunView(); view && NetworkManager::IsMasterClient())
        view->RPC("SyncStageFactor", engine::net::CallTarget::All, statics().StagesCompleted);
      break;
  }
  // Clients take the run's points from the master only, so another client's edit stays its own.
  if (engine::net::NetworkView* view = RunView(); view && NetworkManager::IsMasterClient())
    view->RPC("SyncEditStatuePoint", engine::net::CallTarget::All, m->curStatue, m->isDoorOpen, m->isBossKill);
}

engine::net::ValueMap CoeffManager::CoeffMessage() {
  const Statics& s = statics();
  const CoeffManager* m = instance();
  engine::net::ValueMap out;
  out.emplace(kDifficultyKey, s.DifficultyValue);
  out.emplace(kStageKey, s.StagesCompleted);
  out.emplace(kTimeKey, s.TimeInSeconds);
  // The mode and the flags travel as floats because `FiniteAt` accepts no other type on the
  // reading side.
  out.emplace(kModeKey, static_cast<float>(m ? static_cast<int>(m->gameMode) : static_cast<int>(GameMode::NormalMode)));
  for (const auto& e : kExtendKeys) out.emplace(e.key, m && m->*e.flag ? 1.0f : 0.0f);
  return out;
}

void CoeffManager::CoeffSyncStats() {
  if (!NetworkManager::IsMasterClient()) return;
  // A call to the others reaches nobody while this client is alone in its room (offline, or
  // before anyone joins; a late joiner hears the next one): the message is not even built.
  const engine::net::NetworkService* service = engine::net::NetworkService::Current();
  if (!service || service->client().players().size() < 2) return;
  if (engine::net::NetworkView* view = RunView())
    view->RPC("SyncCoeff", engine::net::CallTarget::Others, CoeffMessage());
}

// Each key stands alone: one that is missing, not a float or not finite leaves its current value
// and adds one to the result, while the others still apply.
int CoeffManager::ApplyCoeff(const engine::net::ValueMap& message) {
  Statics& s = statics();
  CoeffManager* m = instance();
  int skipped = 0;
  const auto take = [&](std::string_view key, auto apply) {
    if (const float* v = FiniteAt(message, key)) apply(*v);
    else ++skipped;
  };
  // Clamped first, then cut to a whole number: 2.7 becomes 2, and 7.9 becomes 3.
  take(kDifficultyKey, [&](float v) { s.DifficultyValue = std::trunc(std::clamp(v, 1.0f, 3.0f)); });
  take(kStageKey, [&](float v) { s.StagesCompleted = std::trunc(std::clamp(v, 1.0f, 1e6f)); });
  take(kTimeKey, [&](float v) { s.TimeInSeconds = std::clamp(v, 0.0f, 1e9f); });
  take(kModeKey, [&](float v) {
    const std::int32_t mode = engine::expr::TruncateToInt32(v);
    // A mode outside 0 to 2 is ignored but not counted as skipped, since its key did hold a finite
    // float.
    if (m && mode >= 0 && mode <= 2) m->gameMode = static_cast<GameMode>(mode);
  });
  for (const auto& e : kExtendKeys)
    take(e.key, [&](float v) {
      if (m) m->*e.flag = v > 0;
    });
  return skipped;
}

void CoeffManager::FixedUpdate() {
  const float step = world().time().fixedDeltaTime;
  // The timer is tested before the step is taken off, so one at zero or below sends in this very
  // step. It is set to the full interval rather than increased by it, so an overshoot is not
  // carried over.
  if (updateSyncTimer <= 0) {
    updateSyncTimer = kSyncInterval;
    CoeffSyncStats();
  }
  updateSyncTimer -= step;
  playerCountTimer_ -= step;
  if (playerCountTimer_ > 0) return;
  playerCountTimer_ = kPlayerCountInterval;
  int others = 0;
  NetworkManager::ForEachPlayer([&others](const engine::GameObject&) { ++others; });
  // The local player is added as 1 to the players visited: three visited give 4.
  statics().PlayerCount = 1.0f + static_cast<float>(others);
}

void RegisterRunEnums(engine::reflect::Registry& registry) {
  // Types already in the registry are passed over, so this function can be called again on the
  // same registry.
  if (!registry.Get<GameMode>())
    registry.Enum<GameMode>("GameMode",
                            {{"DemoMode", GameMode::DemoMode},
                             {"NormalMode", GameMode::NormalMode},
                             {"DilatationMode", GameMode::DilatationMode}},
                            "game.GameMode");
  using P = StatuePointType;
  if (!registry.Get<P>())
    registry.Enum<P>("StatuePointType",
                     {{"Add", P::Add}, {"Set", P::Set}, {"Clear", P::Clear}, {"Open", P::Open}, {"BossKill", P::BossKill}},
                     "game.CoeffManager.StatuePointType");
}

}  // namespace game
