#include "game/core/random_manager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/manager_registry.h"

namespace game {

RandomManager* RandomManager::instance() { return CurrentManager<RandomManager>(); }

void RandomManager::Awake() { ManagerRegistry::Of(world()).Bind(*this); }

void RandomManager::OnDestroy() {
  if (auto* registry = world().FindService<ManagerRegistry>()) registry->Unbind(*this);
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
