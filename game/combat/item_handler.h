#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/net/value.h"
#include "game/combat/item_info.h"

namespace engine::net {
struct RemoteCallInfo;
template <class T>
class RemoteCallTable;
}  // namespace engine::net

namespace game {

/// The items an entity holds, each carried by its buff with a stack equal to its count. On the
/// entity's owner it gives, takes and re-sets the item buffs and sends the list to the others;
/// the other clients keep the counts they receive (their buffs come with the state sync).
class ItemHandler : public engine::Component {
 public:
  /// The receiver "SyncUpdateEntityItem" on the entity's view.
  static void RemoteCalls(engine::net::RemoteCallTable<ItemHandler>& calls);

  /// Seconds of game time between two items of the re-set routine.
  static constexpr float kUpdateStep = 0.05f;
  /// Seconds between two periodic re-sets of every item buff.
  static constexpr float kUpdateInterval = 1.0f;
  /// The highest count taken from a peer; higher ones are cut to it.
  static constexpr std::int32_t kMaxPeerAmount = 99999;

  std::vector<std::string> spawnItemList;  ///< ids the entity's initialization gives, one each
  /// Held items in the order they were first given. Shared so that the re-set routine can tell
  /// that an item left the list while it waited.
  std::vector<std::shared_ptr<ItemInfo>> itemList;
  float updateTimer = 0;  ///< countdown to the next periodic re-set

  /// Adds `amount` (1 or more) of the item: a held one grows while below `maxAmount` (the sum
  /// may pass it), a new one is appended with that count. Then the item's buff is set to the
  /// held count, a buff with OnTick and no tick time runs OnTick once, and the list is sent.
  /// No definition, or an amount below 1: nothing.
  void GiveItem(ItemInfo itemInfo, std::int32_t amount = 1);
  /// Removes `amount` of the held item with that id; at 0 or less it leaves the list. The list
  /// is sent in every case; the buff is left as it is until the next re-set.
  void TakeItem(const ItemInfo& itemInfo, std::int32_t amount = 1);
  /// The first held item with that definition id, or null; valid until the list changes.
  ItemInfo* FindItem(std::string_view itemDataID) const;
  /// Re-sets every held item's buff one item per `kUpdateStep`, over the list as it stood
  /// when it started; an item that left the list meanwhile is skipped.
  static engine::Routine UpdateItemBuff(engine::Handle<ItemHandler> self);

  /// Initialization of the entity on its owner, before the buff list is emptied: the list is
  /// emptied, the timer set to 0.5 s and every id of `spawnItemList` given once.
  void ResetForInitialize();
  /// Initialization of the entity on its owner, after the buff list was emptied: starts
  /// `UpdateItemBuff`, stopping one still running from an earlier initialization.
  void StartUpdateItemBuff();

  /// On the owner: the periodic re-set every `kUpdateInterval` (no OnTick run).
  void FixedUpdate() override;

  /// Sends the held counts ("SyncUpdateEntityItem", id to count) to the others on the view.
  void SyncItemList() const;
  /// Receiver on the copies: the list is rebuilt from the map, from the view's controller only.
  /// Unknown ids and counts below 1 are skipped, counts above `kMaxPeerAmount` cut to it; items
  /// already held keep their order, new ones follow. Runs no buff module: a copy's buffs are
  /// for display and come with the state sync.
  void SyncUpdateEntityItem(const engine::net::RemoteCallInfo& info, engine::net::ValueMap items);

 private:
  bool IsMine() const;
  /// Giving steps 2 and 3: the item's buff set to the held count, and OnTick run once for a buff
  /// without tick time when `runTick`.
  void SetItemBuff(const ItemInfo& item, bool runTick);

  engine::RoutineHandle updateRoutine_;
};

}  // namespace game
