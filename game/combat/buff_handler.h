#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/combat/buff_hook.h"
#include "game/combat/buff_info.h"
#include "game/combat/lent_list.h"

namespace engine::net {
template <class T>
class RemoteCallTable;
}

namespace game {

struct DamageInfo;
class Entity;

/// The buffs applied to an entity, in ascending `priority` (equal priorities in the order they
/// came). On the entity's owner it stacks, re-times, ticks and expires them and runs their hooks;
/// the other clients hold display copies that the entity's state sync replaces.
class BuffHandler : public engine::Component {
 public:
  /// The receivers "SyncAddBuff", "SyncRemoveBuff" and "SyncRemoveAllBuff" on the entity's view.
  static void RemoteCalls(engine::net::RemoteCallTable<BuffHandler>& calls);

  /// Seconds of game time between two buffs of one tick pass.
  static constexpr float kTickStep = 0.05f;
  /// The most entries `SetBuff` writes into `stackCreator`: an item count can be in the
  /// billions, and one handle per stack would then exhaust memory.
  static constexpr std::int32_t kMaxStackCreators = 1024;
  /// The stacks a new buff has room for from the start (its maxStack, at most this many).
  static constexpr std::int32_t kStackCreatorsAtOnce = 8;
  /// Buffs one entity's hook copies have room for from the start, and hook runs nested in a
  /// hook that its borrowed lists are kept for.
  static constexpr std::size_t kBuffsAtOnce = 16;
  static constexpr std::size_t kNestedHooksAtOnce = 4;

  std::vector<std::string> spawnBuffList;  ///< ids added by the entity's initialization
  /// Applied buffs. Shared so that a tick pass and a hook runner can hold a record across a
  /// removal and then see that it left.
  std::vector<std::shared_ptr<BuffInfo>> buffList;
  float updateTick = 0.5f;  ///< seconds between tick passes, and what each pass takes off the timers
  float updateTimer = 0;    ///< countdown to the next tick pass

  /// Applies a buff: a new one gets its duration, runs OnCreate (before it is in the list) and is
  /// sorted in; a held one gains a stack up to `maxStack` and is re-timed by `buffUpdateTime`.
  /// No definition, or a new buff whose duration does not evaluate: nothing.
  void AddBuff(BuffInfo buffInfo);
  /// Applies a buff with the record's `curStack`; a held one below `maxStack` takes that stack
  /// (not capped) and every held one restarts its timer.
  void SetBuff(BuffInfo buffInfo);
  /// One removal step of a held buff (by `buffRemoveStackUpdate`); null or not held: nothing.
  void RemoveBuff(const BuffInfo* buffInfo);
  /// The first held buff with that definition id, or null; valid until the list changes.
  BuffInfo* FindBuff(std::string_view buffDataID) const;
  /// Stable sort by ascending `priority`.
  static void InsertionSort(std::vector<std::shared_ptr<BuffInfo>>& list);

  /// Runs hook list `hook` of every held buff, over a copy of the list taken now, each with the
  /// target list [the buff's target], the buff and `damageInfo` (null when there is no hit).
  void RunHook(BuffHook hook, DamageInfo* damageInfo);
  /// Initialization of the entity on its owner: the list is emptied without hooks, then every id
  /// of `spawnBuffList` is added with the entity as creator and target.
  void ResetForInitialize();

  /// Sizes the lists hook runs borrow, so that an entity's first hooks allocate nothing.
  void Awake() override;
  /// On the owner: starts a tick pass every `updateTick` seconds.
  void FixedUpdate() override;
  /// Starts a tick pass: each buff in turn, `kTickStep` seconds of game time apart (the first
  /// `kTickStep` from now), has its tick and duration counted down by `updateTick`; a buff that
  /// left the list during the wait ends the pass. Passes may overlap. They advance after the
  /// frame's routines, at most one buff a frame each; a throwing tick, or deactivating or
  /// destroying the object, ends them.
  void StartTickPass();
  void LateUpdate() override;
  void OnDisable() override;

  void SyncAddBuff(std::string buffId, std::string creatorId, std::string targetId);
  void SyncRemoveBuff(std::string buffId, std::string targetId);
  void SyncRemoveAllBuff(std::string targetId);

 private:
  /// A buff not held yet: timed with `context` as the expression's entity, OnCreate, then listed.
  void AddNewBuff(BuffInfo buffInfo, const Entity* context);
  bool IsMine() const;
  void TickBuff(const std::shared_ptr<BuffInfo>& buff);
  void RunModules(BuffHook hook, BuffInfo& buff, DamageInfo* damageInfo);
  std::vector<std::shared_ptr<BuffInfo>>::iterator Held(const BuffInfo* buffInfo);
  /// Whether the id's OnCreate is running now (a hook adding its own buff would recurse).
  bool Creating(std::string_view buffDataID) const;
  /// A record holding `buffInfo`: a spare one with its storage when there is one.
  std::shared_ptr<BuffInfo> TakeRecord(BuffInfo&& buffInfo);
  /// Keeps a record that left the list as a spare, when nothing else holds it.
  void GiveBackRecord(std::shared_ptr<BuffInfo>&& record);

  // A tick pass under way: the buff it handles next, and when.
  struct TickPass {
    std::shared_ptr<BuffInfo> next;
    double due = 0;
  };
  std::vector<TickPass> passes_;
  // Buffs whose OnCreate or OnRemove hooks are running now; the ids are those of the records'
  // definitions, which the running hooks hold.
  std::vector<std::string_view> creating_;
  std::vector<const BuffInfo*> removing_;
  // The lists that hook runs borrow for their targets and their copy of `buffList`.
  LentList<engine::Handle<engine::GameObject>>::Pool spareTargets_;
  LentList<std::shared_ptr<BuffInfo>>::Pool spareLists_;
  // Records that left the list, kept for the next buffs: a pooled entity's return applies its
  // whole set again. Never more than the list ever held at once.
  std::vector<std::shared_ptr<BuffInfo>> spareRecords_;
};

}  // namespace game
