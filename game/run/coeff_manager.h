#pragma once
#include <cstdint>

#include "engine/core/service.h"
#include "engine/core/world.h"
#include "game/core/manager_instances.h"

namespace engine {
class GameObject;
}

namespace game {

/// The run-state manager. Its static values outlive any instance, so they live in the
/// World's `CoeffManager::Statics`; the static accessors read the current World's.
class CoeffManager : public BoundManager<CoeffManager> {
 public:
  /// Kill and skill rewards, as remote calls carry them.
  enum class GiveType : std::int32_t { Exp = 2, Gold = 4 };

  /// Seconds between two counts of the players.
  static constexpr float kPlayerCountInterval = 1.0f;

  /// Statue points of the current stage; the boss door opens at 3 or more.
  int curStatue = 0;
  /// The swarming extension: enemies come in pairs and each pays half.
  bool extendSwarming = false;
  /// The evolve extension: enemies gain the run's enemy items as the enemy level rises.
  bool extendEvolve = false;
  /// The other run extensions, as the run's set-up chose them.
  bool extendGreed = false;
  bool extendDelusion = false;
  bool extendNightmare = false;
  bool extendDemon = false;
  /// Set once the stage's boss is killed.
  bool isBossKill = false;
  /// Set once the stage's boss door is opened.
  bool isDoorOpen = false;

  /// The run's static values of one World.
  struct Statics : engine::Service {
    bool isStart = false;  ///< the run clock runs while set
    float TimeInSeconds = 0;
    float StagesCompleted = 1;
    float DifficultyValue = 2;  ///< 1 easy, 2 normal, 3 hard
    float EnemyLevel = 1;
    float Coeff = 1;
    /// 1 + the other active player characters; a player who is down drops out within a second.
    float PlayerCount = 1;
  };

  /// The current World's statics, added on first use. Needs a current World.
  static Statics& statics() {
    engine::World& world = *engine::World::Current();
    if (auto* s = world.FindService<Statics>()) return *s;
    return world.AddService<Statics>();
  }
  static float PlayerCount() { return statics().PlayerCount; }

  /// `Coeff` x value, halved under the swarming extension, truncated toward zero and
  /// saturated to the 32-bit range (NaN gives 0).
  static std::int32_t ComputeEnemyExpReward(float value);
  static std::int32_t ComputeEnemyGoldReward(float value);
  /// Gives experience or gold to `target` on the client that owns it: "SyncGiveExpOrGold"
  /// (creator ID, target ID, type, computeFromKilled, value) to all clients on the target's
  /// view. With `computeFromKilled` the receiver computes the full reward from the creator's
  /// `value` stat and `value` is unused; otherwise `value` is given as it is, so a half share of
  /// 0 stays 0. A target without a view is a local object: it is given the reward here.
  static void GiveExpOrGold(const engine::GameObject& creator, engine::GameObject& target, GiveType giveType,
                            bool computeFromKilled, float value);

  /// Counts the players once a second.
  void FixedUpdate() override;

 private:
  float playerCountTimer_ = 0;
};

/// Combat names the reward kinds without the manager.
using GiveType = CoeffManager::GiveType;

}  // namespace game
