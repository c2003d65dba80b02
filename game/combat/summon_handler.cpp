/*
 * Ties a summoned entity to its creator: it takes over scaled stats, level and items, enters
 * itself in the creator's summon dictionary and leaves play when the creator does. `creator` must
 * be set before Initialize, which works only on the client that acts for the object and then sends
 * the creator's id, so that SyncSummonCreator can set the link on the other copies. FixedUpdate
 * polls the creator from then on. RecycleSummon undoes the dictionary entry and the inherited
 * stats, so the object can be initialized again.
 */
#include "game/combat/summon_handler.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/acts_here.h"
#include "game/combat/entity.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/placeholder_type.h"
#include "game/core/uuid.h"
#include "game/core/uuid_index.h"

namespace game {

namespace {

// A creator that is destroyed, about to be, or parked no longer holds summons.
engine::GameObject* LiveObject(engine::Handle<engine::GameObject> handle) {
  engine::GameObject* o = handle.Get();
  return o && !o->isDestroyPending() ? o : nullptr;
}

// The expression is evaluated with the creator as its context. One that yields no value counts as
// 0, which InheritStats takes as "use the authored stats".
float Factor(const std::string& expression, const Entity& creator) {
  const PlaceholderType context(&creator);
  return PlaceholderManager::Expression(expression, &context).value_or(0.0f);
}

}  // namespace

void SummonHandler::RemoteCalls(engine::net::RemoteCallTable<SummonHandler>& calls) {
  calls.Add("SyncSummonCreator", &SummonHandler::SyncSummonCreator);
}

bool SummonHandler::IsMine() const { return ActsHere(gameObject()); }

void SummonHandler::Start() {
  if (auto* own = gameObject().TryGet<Entity>()) entity = own->HandleAs<Entity>();
}

void SummonHandler::Initialize() {
  if (!IsMine()) return;
  Entity* own = gameObject().TryGet<Entity>();
  if (!own) {
    engine::LogError("[Summon] {} has no Entity", gameObject().Path());
    return;
  }
  // AddSummon reads this handle, so it must be set before that call.
  entity = own->HandleAs<Entity>();
  engine::GameObject* from = LiveObject(creator);
  const Entity* creatorEntity = from ? from->TryGet<Entity>() : nullptr;
  if (!creatorEntity) {
    // Without a creator the summon is pushed away before its stats, items or the dictionary are
    // touched.
    own->PushEntity();
    return;
  }
  InheritStats(*creatorEntity, *own);
  if (isInheritLevel) own->entityLevel.level = creatorEntity->entityLevel.level;
  // A second Initialize would otherwise leave two routines handing out items.
  world().routines().Stop(inheritItemRoutine_);
  inheritItemRoutine_ = StartRoutine(InheritItem(HandleAs<SummonHandler>()));
  AddSummon();
  auto* view = gameObject().TryGet<engine::net::NetworkView>();
  auto* service = engine::net::NetworkService::Current();
  const auto* id = from->TryGet<UUID>();
  // The call also reaches this client, where SyncSummonCreator returns at once. A creator without
  // a UUID sends an empty id, which clears the link on the copies.
  if (view && view->isMine() && service && service->client().InRoom())
    view->RPC("SyncSummonCreator", engine::net::CallTarget::All, id ? id->ID() : std::string());
}

void SummonHandler::InheritStats(const Entity& from, Entity& to) {
  GroupStats& stats = to.groupStats;
  // Captured once, before the first overwrite; a later capture would mistake inherited values for
  // authored ones.
  if (!hasAuthored_) {
    authored_ = {stats.baseStats.maxHp, stats.levelStats.maxHp, stats.baseStats.attack, stats.levelStats.attack};
    hasAuthored_ = true;
  }
  const GroupStats& source = from.groupStats;
  const float h = Factor(inheritHp, from);
  // Base and level parts scale separately: factor 0.5 on a creator with 200 base and 40 level
  // gives 100 and 20. A factor of 0 or less brings back the authored values, not those of an
  // earlier creator.
  stats.baseStats.maxHp = h > 0 ? h * source.baseStats.maxHp : authored_.baseMaxHp;
  stats.levelStats.maxHp = h > 0 ? h * source.levelStats.maxHp : authored_.levelMaxHp;
  const float a = Factor(inheritAttack, from);
  stats.baseStats.attack = a > 0 ? a * source.baseStats.attack : authored_.baseAttack;
  stats.levelStats.attack = a > 0 ? a * source.levelStats.attack : authored_.levelAttack;
}

// Takes a handle instead of using `this`, because the summon may be destroyed during a wait; it is
// resolved again after each one.
engine::Routine SummonHandler::InheritItem(engine::Handle<SummonHandler> self) {
  co_await engine::WaitForSeconds{kInheritItemDelay};
  SummonHandler* handler = self.Get();
  if (!handler || !handler->isInheritItem) co_return;
  const engine::GameObject* from = LiveObject(handler->creator);
  const auto* source = from ? from->TryGet<ItemHandler>() : nullptr;
  if (!source) co_return;
  // Ids and counts, not the records: the creator's list may change during the walk.
  std::vector<std::pair<std::string, std::int32_t>> items;
  for (const auto& item : source->itemList)
    if (item->itemData && item->itemData->rarity != ItemRarity::Monster)
      items.emplace_back(item->itemData->id, item->curAmount);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item follows the initial delay directly, so three items take that delay plus two
    // steps.
    if (i > 0) co_await engine::WaitForSeconds{kInheritItemStep};
    handler = self.Get();
    auto* target = handler ? handler->gameObject().TryGet<ItemHandler>() : nullptr;
    if (!target) co_return;
    if (auto data = ItemManager::GetItemData(items[i].first))
      target->GiveItem(ItemInfo(std::move(data), handler->gameObject().handle()), items[i].second);
  }
}

void SummonHandler::AddSummon() {
  engine::GameObject* from = LiveObject(creator);
  Entity* creatorEntity = from ? from->TryGet<Entity>() : nullptr;
  const Entity* own = entity.Get();
  if (!creatorEntity || !own) return;
  // The index operator creates the entry for the first summon of this name. RemoveSummon looks it
  // up by the same entityName, so the name must not change in between.
  creatorEntity->summonDictionary[own->entityName].activeSummons.push_back(gameObject().handle());
}

// Stats are restored only if InheritStats has captured them; otherwise they were never
// overwritten.
void SummonHandler::RecycleSummon() {
  RemoveSummon();
  Entity* own = gameObject().TryGet<Entity>();
  if (!own || !hasAuthored_) return;
  GroupStats& stats = own->groupStats;
  stats.baseStats.maxHp = authored_.baseMaxHp;
  stats.levelStats.maxHp = authored_.levelMaxHp;
  stats.baseStats.attack = authored_.baseAttack;
  stats.levelStats.attack = authored_.levelAttack;
}

void SummonHandler::RemoveSummon() {
  // Skips the LiveObject test, so a creator already marked for destruction still has its list
  // updated while the handle resolves.
  engine::GameObject* from = creator.Get();
  Entity* creatorEntity = from ? from->TryGet<Entity>() : nullptr;
  const Entity* own = gameObject().TryGet<Entity>();
  if (!creatorEntity || !own) return;
  auto it = creatorEntity->summonDictionary.find(own->entityName);
  if (it == creatorEntity->summonDictionary.end()) return;
  auto& list = it->second.activeSummons;
  const auto before = list.size();
  // Erases each entry equal to this handle; the size comparison keeps a repeated removal from
  // logging again.
  std::erase(list, gameObject().handle());
  if (list.size() != before) engine::LogInfo("召唤物 ID {} 被移除！", own->entityName);
}

void SummonHandler::FixedUpdate() {
  if (!IsMine()) return;
  // Counts down in fixed steps and checks only once below zero, which spares a creator lookup on
  // each physics step.
  updateTimer -= world().time().fixedDeltaTime;
  if (updateTimer >= 0) return;
  updateTimer = kCreatorCheckInterval;
  const engine::GameObject* from = LiveObject(creator);
  // LiveObject lets an inactive creator through, so activity is tested here.
  if (from && from->activeInHierarchy()) return;
  if (auto* own = gameObject().TryGet<Entity>()) own->PushEntity();
}

void SummonHandler::SyncSummonCreator(const engine::net::RemoteCallInfo& info, std::string creatorId) {
  // The acting client keeps the creator it was given, whatever id arrives.
  if (IsMine()) return;
  if (!info.senderControlsView) {
    engine::LogWarning("[Summon] creator of {} from actor {}, who does not own it: dropped", gameObject().Path(),
                       info.sender);
    return;
  }
  // An unknown creator clears the link: a re-used copy must not credit its previous creator.
  engine::World* w = engine::World::Current();
  engine::GameObject* found = creatorId.empty() || !w ? nullptr : UUIDIndex::Of(*w).FindActiveEntity(*w, creatorId);
  creator = found ? found->handle() : engine::Handle<engine::GameObject>();
}

}  // namespace game
