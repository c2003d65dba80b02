#include "game/core/random_manager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/manager_instances.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"

namespace game {

RandomManager* RandomManager::instance() { return BoundInstance<RandomManager>(); }

namespace {

// "SyncRandomSeed" with the local character's identity, to the others on its own view.
void SendSeedToOthers(int seed) {
  engine::GameObject* mine = NetworkManager::GetMinePlayer();
  engine::net::NetworkView* view = NetworkManager::GetMineView();
  const UUID* uuid = mine ? mine->TryGet<UUID>() : nullptr;
  if (!view || !uuid) {
    engine::LogWarning("[Random] no local character: seed {} is not sent", seed);
    return;
  }
  view->RPC("SyncRandomSeed", engine::net::CallTarget::Others, uuid->ID(), seed);
}

}  // namespace

void RandomManager::Awake() {
  ManagerInstances::Of(world()).Bind(*this);
  if (!seedRelay) seedRelay = SendSeedToOthers;
}

void RandomManager::OnDestroy() {
  if (auto* registry = world().FindService<ManagerInstances>()) registry->Unbind(*this);
}

void RandomManager::UpdateRandomQueue(int _seed, bool isRpc) {
  if (_seed <= 0) _seed = world().random().Range(kFreshSeedMin, kFreshSeedMax);
  seed = _seed;
  if (isRpc && seedRelay) seedRelay(seed);
  engine::LogInfo("当前世界种子: {}", seed);
  generator_.Seed(seed);
  randomQueue_.resize(kQueueLength);
  generator_.Fill(randomQueue_.data(), randomQueue_.size());
  front_ = 0;
  warnedUnseeded_ = false;
}

float RandomManager::Dequeue() {
  if (front_ < randomQueue_.size()) return randomQueue_[front_++];
  if (seed == 0 && !warnedUnseeded_) {
    warnedUnseeded_ = true;
    engine::LogWarning("[Random] draw before the first seed: the start stream is used");
  }
  return generator_.NextFloat();
}

int RandomManager::Dequeue(int min, int max) { return Scale(Dequeue(), min, max); }

// Built with -ffp-contract=off: the multiply and the add below must round separately on every
// client, never fuse into one FMA on some builds only.
int RandomManager::Scale(float value, int min, int max) {
  const float span = static_cast<float>(std::int64_t(max) - std::int64_t(min));
  const float scaled = value * span + static_cast<float>(min);
  // |scaled| stays below 2^33, so the truncation fits in 64 bits.
  const auto result = static_cast<std::int64_t>(scaled);
  const std::int64_t low = std::min(min, max);
  const std::int64_t high = max > min ? std::int64_t(max) - 1 : std::int64_t(min);
  return static_cast<int>(std::clamp(result, low, high));
}

}  // namespace game
