#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/net/value.h"
#include "engine/core/world.h"
#include "game/core/manager_instances.h"

namespace engine {
class GameObject;
}
namespace engine::reflect {
class Registry;
}

namespace game {

/// Length of the run: 1, 3 or 5 stages.
enum class GameMode : std::int32_t { DemoMode = 0, NormalMode = 1, DilatationMode = 2 };

/// The run-state manager. Its static values outlive any instance, so they live in the
/// World's `CoeffManager::Statics`; the static accessors read the current World's.
class CoeffManager : public BoundManager<CoeffManager> {
 public:
  /// Kill and skill rewards, as remote calls carry them.
  enum class GiveType : std::int32_t { Exp = 2, Gold = 4 };
  /// How `EditStatuePoint` changes the statue points and the gate flags.
  enum class StatuePointType : std::int32_t { Add = 0, Set = 1, Clear = 2, Open = 3, BossKill = 4 };

  /// Seconds between two counts of the players.
  static constexpr float kPlayerCountInterval = 1.0f;
  /// Seconds between two of the master's run-state broadcasts.
  static constexpr float kSyncInterval = 3.0f;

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
  GameMode gameMode = GameMode::NormalMode;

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
  /// 0 stays 0. A target without a view is a local object, as offline a target owned here is:
  /// it is given the reward here, and so is a target owned here in a room. A given amount for
  /// another client's entity from a giver owned here is summed per target and kind over the
  /// frame and sent at its end as one call: experience and gold only add up, so the receiver's
  /// level checks come out the same.
  static void GiveExpOrGold(const engine::GameObject& creator, engine::GameObject& target, GiveType giveType,
                            bool computeFromKilled, float value);

  /// Edits the statue points and gate flags here: `Add` adds value, `Set` sets it, `Clear`
  /// zeroes the points and clears both flags, `Open` opens the door, `BossKill` marks the boss
  /// dead (logged; the master also sends "SyncStageFactor" with its stage count). Then the
  /// master sends "SyncEditStatuePoint" (points, door, boss) to all clients on the local
  /// character's view. Nothing without an instance; elsewhere the edit stays here.
  static void EditStatuePoint(StatuePointType type, std::int32_t value);
  /// The run state the master broadcasts: "难度等级", "当前阶段", "当前时间-秒", "游戏模式" and the
  /// six extensions as 1 or 0.
  static engine::net::ValueMap CoeffMessage();
  /// On the master of a room, sends `CoeffMessage` as "SyncCoeff" to the others on the local
  /// character's view; nothing elsewhere.
  static void CoeffSyncStats();
  /// Takes the master's broadcast. A key that is missing, not a float or not finite keeps its
  /// old value; the difficulty is clamped to [1, 3], the stage to a whole number in [1, 10^6],
  /// the clock to [0, 10^9]; a mode whose whole part is not 0, 1 or 2 is left. Returns the
  /// number of keys not taken.
  static int ApplyCoeff(const engine::net::ValueMap& message);

  /// Counts the players once a second; the master broadcasts the run state every 3 s.
  void FixedUpdate() override;
  /// Sends the frame's summed rewards.
  void LateUpdate() override;

  /// Countdown to the next run-state broadcast; 0 at creation, so the first step sends.
  float updateSyncTimer = 0;

 private:
  // A frame's rewards of one kind for another client's entity, in the name of the last giver.
  struct PendingReward {
    engine::Handle<engine::GameObject> target;
    GiveType giveType;
    engine::net::Value giver;
    std::int64_t amount = 0;
  };
  void AddReward(engine::GameObject& target, GiveType giveType, engine::net::Value giver, std::int32_t amount);
  static void SendReward(const PendingReward& reward);

  float playerCountTimer_ = 0;
  std::vector<PendingReward> pendingRewards_;
};

/// Combat names the reward kinds without the manager.
using GiveType = CoeffManager::GiveType;
using StatuePointType = CoeffManager::StatuePointType;

/// Registers `GameMode` and `StatuePointType` with a World's type registry (once),
/// so authored data names them.
void RegisterRunEnums(engine::reflect::Registry& registry);

}  // namespace game
