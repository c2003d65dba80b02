#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "game/core/shared_random.h"

namespace game {

/// The random stream shared by every client of a room: the master picks a seed, sends it to the
/// others, and each client draws the same values in the same order from a queue of 100,000
/// values made from that seed, continuing the same generator once the queue is used up.
/// One per World, on an object of the persistent scene.
class RandomManager : public engine::Component {
 public:
  static constexpr std::size_t kQueueLength = 100000;
  /// Fresh seeds are drawn in [kFreshSeedMin, kFreshSeedMax).
  static constexpr int kFreshSeedMin = 10000000;
  static constexpr int kFreshSeedMax = 99999999;

  /// The manager bound in the current World, or null.
  static RandomManager* instance();

  void Awake() override;
  void OnDestroy() override;

  /// Sets the seed and rebuilds the stream. A seed of 0 or less is replaced by a fresh one from
  /// the World's general random source. With `isRpc` the seed is first sent to the other
  /// clients through `seedRelay`. Costs the 100,000 draws (well under a millisecond).
  void UpdateRandomQueue(int _seed, bool isRpc);
  /// The next value of the stream, in [0, 1).
  float Dequeue();
  /// The next value scaled to [min, max) for max > min: value × (max − min) + min in single
  /// precision, truncated toward zero, and held inside the range where float rounding would
  /// reach `max`. For max <= min the result lies in [max, min]. Consumes exactly one value.
  int Dequeue(int min, int max);
  /// The scaling of Dequeue(min, max) applied to a value in [0, 1).
  static int Scale(float value, int min, int max);

  /// Values left in the queue before draws continue the generator directly.
  std::size_t queuedCount() const { return randomQueue_.size() - front_; }

  /// The seed in use; 0 until the first UpdateRandomQueue.
  int seed = 0;
  /// Sends a new seed to the room's other clients: by default "SyncRandomSeed" with the local
  /// character's identity and the seed, to the others on the local player's own view.
  std::function<void(int seed)> seedRelay;

 private:
  // Seeded at construction, so a draw before the first seed gives values (the same on every
  // client) instead of failing.
  SharedRandom generator_;
  std::vector<float> randomQueue_;
  std::size_t front_ = 0;
  bool warnedUnseeded_ = false;
};

}  // namespace game
