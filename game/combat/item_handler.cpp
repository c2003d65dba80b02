/*
 * Keeps an entity's item list and turns each count into the stack of the item's buff. On the
 * owner, a give sets the buff and sends the whole list, while a fixed-step countdown sets all the
 * buffs again. On the other clients a received map replaces the list. Initialization fills the
 * list first and starts the routine after the buffs were emptied, so that the routine puts the
 * item buffs back.
 */
#include "game/combat/item_handler.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/entity.h"
#include "game/combat/item_manager.h"

namespace game {

void ItemHandler::RemoteCalls(engine::net::RemoteCallTable<ItemHandler>& calls) {
  // The name has to match the one SyncItemList sends.
  calls.Add("SyncUpdateEntityItem", &ItemHandler::SyncUpdateEntityItem);
}

bool ItemHandler::IsMine() const { return ActsHere(gameObject()); }

ItemInfo* ItemHandler::FindItem(std::string_view itemDataID) const {
  for (const auto& item : itemList)
    if (item->itemData && item->itemData->id == itemDataID) return item.get();
  return nullptr;
}

void ItemHandler::SetItemBuff(const ItemInfo& item, bool runTick) {
  auto* buffs = gameObject().TryGet<BuffHandler>();
  auto data = item.itemData ? BuffManager::GetBuffData(item.itemData->buffID) : nullptr;
  if (!buffs || !data) return;
  const engine::Handle<engine::GameObject> holder = gameObject().handle();
  BuffInfo buff(data, holder, holder);
  buff.curStack = item.curAmount;
  buffs->SetBuff(buff);
  // A buff with a positive tick time is not run from here, even when runTick is set.
  if (!runTick || data->OnTick.empty() || data->tickTime > 0) return;
  const std::vector<engine::Handle<engine::GameObject>> targets{holder};
  for (const auto& module : data->OnTick)
    if (module) module->Apply(targets, &buff, nullptr);
}

void ItemHandler::GiveItem(ItemInfo itemInfo, std::int32_t amount) {
  if (!itemInfo.itemData) return;
  if (amount < 1) {
    engine::LogWarning("[Item] {} x{} to {}: only a count of 1 or more is given", itemInfo.itemData->id, amount,
                       gameObject().Path());
    return;
  }
  ItemInfo* held = FindItem(itemInfo.itemData->id);
  if (held) {
    // The limit is tested before adding: with maxAmount 99, a count of 98 given 5 becomes 103, and
    // the next give adds nothing but still sets the buff and sends the list. The sum is made in 64
    // bits, so it stops at the largest 32-bit count and does not overflow.
    if (held->curAmount < held->itemData->maxAmount)
      held->curAmount = static_cast<std::int32_t>(
          std::min<std::int64_t>(std::int64_t{held->curAmount} + amount, std::numeric_limits<std::int32_t>::max()));
  } else {
    // A creator the caller has set is kept; otherwise the holder counts as the creator.
    if (!itemInfo.creator) itemInfo.creator = gameObject().handle();
    itemInfo.curAmount = amount;
    itemList.push_back(std::make_shared<ItemInfo>(std::move(itemInfo)));
    held = itemList.back().get();
  }
  SetItemBuff(*held, true);
  // Sent after the buff step, so that items given or taken by its OnTick modules are already in
  // the list.
  SyncItemList();
}

void ItemHandler::TakeItem(const ItemInfo& itemInfo, std::int32_t amount) {
  if (itemInfo.itemData && amount >= 1) {
    auto it = std::find_if(itemList.begin(), itemList.end(),
                           [&](const auto& item) { return item->itemData && item->itemData->id == itemInfo.itemData->id; });
    if (it != itemList.end()) {
      ItemInfo& held = **it;
      held.curAmount = static_cast<std::int32_t>(
          std::max<std::int64_t>(std::int64_t{held.curAmount} - amount, std::numeric_limits<std::int32_t>::min()));
      // Erasing may free the item that held refers to, so held must not be used past this point.
      if (held.curAmount <= 0) itemList.erase(it);
    }
  }
  SyncItemList();
}

void ItemHandler::ResetForInitialize() {
  itemList.clear();
  // Makes the first periodic pass come about half a second after initialization, not a full
  // interval.
  updateTimer = 0.5f;
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  for (const std::string& id : spawnItemList) {
    auto data = ItemManager::GetItemData(id);
    if (!data) {
      engine::LogWarning("[Item] spawn item {} of {} is not defined", id, gameObject().Path());
      continue;
    }
    // An id listed twice ends with a count of 2 if its maxAmount is above 1, as the second give
    // finds the first.
    GiveItem(ItemInfo(std::move(data), self), 1);
  }
}

void ItemHandler::StartUpdateItemBuff() {
  world().routines().Stop(updateRoutine_);
  updateRoutine_ = StartRoutine(UpdateItemBuff(HandleAs<ItemHandler>()));
}

engine::Routine ItemHandler::UpdateItemBuff(engine::Handle<ItemHandler> self) {
  ItemHandler* handler = self.Get();
  if (!handler) co_return;
  // The copy shares ownership, so an item that leaves the list during a wait stays alive and no
  // new item can take its address. The pointer comparison below relies on that.
  const std::vector<std::shared_ptr<ItemInfo>> items = handler->itemList;
  for (const auto& item : items) {
    // Resolved again on every pass, since the component may have been destroyed during the wait.
    handler = self.Get();
    if (!handler) co_return;
    const bool held = std::find(handler->itemList.begin(), handler->itemList.end(), item) != handler->itemList.end();
    if (held) handler->SetItemBuff(*item, true);
    co_await engine::WaitForSeconds{kUpdateStep};
  }
}

void ItemHandler::FixedUpdate() {
  if (!IsMine()) return;
  if (updateTimer < 0) {
    // Set to the interval, not raised by it, so the overshoot below zero is not carried into the
    // next period.
    updateTimer = kUpdateInterval;
    // A buff module may give or take items: walk the list as it stands now.
    const std::vector<std::shared_ptr<ItemInfo>> items = itemList;
    for (const auto& item : items) SetItemBuff(*item, false);
  }
  updateTimer -= world().time().fixedDeltaTime;
}

void ItemHandler::SyncItemList() const {
  auto* view = gameObject().TryGet<engine::net::NetworkView>();
  auto* service = engine::net::NetworkService::Current();
  if (!view || !view->isMine() || !service || !service->client().InRoom()) return;
  // The map holds the full list, so a receiver needs no earlier message; an empty map empties its
  // list.
  engine::net::ValueMap items;
  for (const auto& item : itemList)
    if (item->itemData) items.emplace(item->itemData->id, engine::net::Value(item->curAmount));
  view->RPC("SyncUpdateEntityItem", engine::net::CallTarget::Others, items);
}

void ItemHandler::SyncUpdateEntityItem(const engine::net::RemoteCallInfo& info, engine::net::ValueMap items) {
  // The owner's list is the source of these messages, so it is never overwritten by one.
  if (IsMine()) return;
  if (!info.senderControlsView) {
    engine::LogWarning("[Item] items of {} from actor {}, who does not own it: dropped", gameObject().Path(), info.sender);
    return;
  }
  // Map keys arrive sorted as text; the items this copy already shows keep their places.
  auto placeOf = [this](const std::string& id) {
    for (std::size_t i = 0; i < itemList.size(); ++i)
      if (itemList[i]->itemData && itemList[i]->itemData->id == id) return i;
    // An id not held ranks behind every held one.
    return itemList.size();
  };
  struct Entry {
    std::size_t place;
    std::shared_ptr<ItemInfo> item;
  };
  std::vector<Entry> entries;
  int skipped = 0;
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  for (const auto& [id, value] : items) {
    const std::int32_t* count = value.TryGet<std::int32_t>();
    // A value of another type gives a null count and is skipped like a count below 1.
    auto data = count && *count >= 1 ? ItemManager::GetItemData(id) : nullptr;
    if (!data) {
      ++skipped;
      continue;
    }
    auto item = std::make_shared<ItemInfo>(std::move(data), self);
    item->curAmount = std::min(*count, kMaxPeerAmount);
    entries.push_back({placeOf(id), std::move(item)});
  }
  // With b, a held and a, b, c received, the places are 1, 0 and 2, which gives b, a, c. New items
  // share one place, and the stable sort leaves them in key order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.place < b.place; });
  // The old items are replaced by new objects, so a pointer from an earlier FindItem is no longer
  // valid.
  itemList.clear();
  for (auto& e : entries) itemList.push_back(std::move(e.item));
  if (skipped > 0)
    engine::LogWarning("[Item] items of {}: {} entries with an unknown id or a bad count skipped", gameObject().Path(),
                       skipped);
}

}  // namespace game
