#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

class Entity;

/// The link of a summon to the entity that summoned it, on the summon's object. On the owner
/// it inherits health, attack, level and items from the creator, keeps the summon in the
/// creator's `summonDictionary`, and parks the summon within a second of the creator going;
/// the other clients learn the creator by "SyncSummonCreator", so whoever owns a killed enemy
/// credits the summon's kill to its creator.
class SummonHandler : public engine::Component {
 public:
  /// The receiver "SyncSummonCreator" on the summon's view.
  static void RemoteCalls(engine::net::RemoteCallTable<SummonHandler>& calls);

  /// Seconds between two creator checks.
  static constexpr float kCreatorCheckInterval = 1.0f;
  static constexpr std::int32_t kDefaultMaxAmount = 1;
  /// Seconds after the link before the items are copied, and between two copied items.
  static constexpr float kInheritItemDelay = 0.25f;
  static constexpr float kInheritItemStep = 0.025f;

  engine::Handle<engine::GameObject> creator;  ///< the entity that summoned it; null for none
  /// Expression with the creator's entity as context: above 0, the factor on the creator's base
  /// and per-level maxHp; otherwise the summon keeps its authored maxHp.
  std::string inheritHp = "1";
  std::string inheritAttack = "1";  ///< the same for attack
  std::int32_t maxAmount = kDefaultMaxAmount;  ///< live summons of this name per creator
  bool isInheritLevel = true;       ///< the summon takes the creator's level
  bool isInheritItem = true;        ///< the summon gets copies of the creator's items
  engine::Handle<Entity> entity;    ///< the summon's own entity
  float updateTimer = 0;            ///< countdown to the next creator check

  void Start() override;
  /// On the owner: links the summon to `creator` and inherits from it; without a creator the
  /// summon is parked at once. Current health starts at the base maxHp it ends up with.
  void Initialize();
  /// After `kInheritItemDelay`, with `isInheritItem`: gives the summon, one per
  /// `kInheritItemStep`, the creator's items other than `Monster` ones, each with the creator's
  /// count, from the list as it stood when the walk began. Stops when either side is gone.
  static engine::Routine InheritItem(engine::Handle<SummonHandler> self);
  /// Appends this summon to the creator's list under the summon's `entityName`.
  void AddSummon();
  /// Takes this summon out of the creator's list, when the creator is still there.
  void RemoveSummon();
  /// The entity's return to the pool: `RemoveSummon`, and the authored health and attack are put
  /// back, so that the next use starts from the template's base block as a fresh one does.
  void RecycleSummon();
  /// The creator check on the owner, every `kCreatorCheckInterval`: a creator that is gone or
  /// inactive parks the summon.
  void FixedUpdate() override;

  /// Receiver on the copies: the creator by its identity among the active entities. Accepted
  /// only from the client that controls the summon's view.
  void SyncSummonCreator(const engine::net::RemoteCallInfo& info, std::string creatorId);

 private:
  bool IsMine() const;
  void InheritStats(const Entity& from, Entity& to);

  // The authored stats that inheritance overwrites, taken on the first link, so that a re-used
  // summon inherits from them as a fresh one would.
  struct Authored {
    float baseMaxHp = 0, levelMaxHp = 0, baseAttack = 0, levelAttack = 0;
  };
  bool hasAuthored_ = false;
  Authored authored_;
  engine::RoutineHandle inheritItemRoutine_;
};

}  // namespace game
