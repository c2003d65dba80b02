#include "game/run/coeff_manager.h"

#include "engine/core/game_object.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"

namespace game {

namespace {

std::int32_t EnemyReward(float value) {
  const CoeffManager* m = CoeffManager::instance();
  float reward = CoeffManager::statics().Coeff * value;
  if (m && m->extendSwarming) reward *= 0.5f;
  return engine::expr::TruncateToInt32(reward);
}

std::string IdentityOf(const engine::GameObject& object) {
  const auto* id = object.TryGet<UUID>();
  return id ? id->ID() : std::string();
}

}  // namespace

std::int32_t CoeffManager::ComputeEnemyExpReward(float value) { return EnemyReward(value); }

std::int32_t CoeffManager::ComputeEnemyGoldReward(float value) { return EnemyReward(value); }

void CoeffManager::GiveExpOrGold(const engine::GameObject& creator, engine::GameObject& target, GiveType giveType,
                                 bool computeFromKilled, float value) {
  if (auto* view = target.TryGet<engine::net::NetworkView>()) {
    auto* service = engine::net::NetworkService::Current();
    if (service && service->client().InRoom())
      view->RPC("SyncGiveExpOrGold", engine::net::CallTarget::All, IdentityOf(creator), IdentityOf(target),
                static_cast<std::int32_t>(giveType), computeFromKilled, value);
    return;
  }
  if (auto* receiver = target.TryGet<Entity>()) receiver->ApplyExpOrGold(creator.TryGet<Entity>(), giveType, computeFromKilled, value);
}

void CoeffManager::FixedUpdate() {
  playerCountTimer_ -= world().time().fixedDeltaTime;
  if (playerCountTimer_ > 0) return;
  playerCountTimer_ = kPlayerCountInterval;
  statics().PlayerCount = 1.0f + static_cast<float>(NetworkManager::GetPlayers().size());
}

}  // namespace game
