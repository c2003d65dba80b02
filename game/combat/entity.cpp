/*
 * Runs the life of a combat entity: reset, periodic stat recompute, damage, regeneration, revival,
 * death and rewards. The client that acts for the object computes its state and sends it out;
 * copies elsewhere take it from stat and show messages. Hits, hooks, heals and rewards from peers
 * are checked before they are applied. A lethal hit passes through isCanBeKill twice, once to take
 * the damage and once after the OnBeKill hooks to settle the death. The entity also receives
 * run-wide calls, such as quests, gates and markers, and hands them to the managers.
 */
#include "game/combat/entity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/utf8_cut.h"
#include "engine/core/world.h"
#include "engine/expr/numeric_cast.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/damage_action_batch.h"
#include "game/combat/damage_info.h"
#include "game/combat/damage_manager.h"
#include "game/combat/damage_message.h"
#include "game/combat/effect_sprite_outline.h"
#include "game/combat/entity_ref.h"
#include "game/combat/entity_registry.h"
#include "game/combat/entity_stats_batch.h"
#include "game/combat/entity_roles.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/object_show_batch.h"
#include "game/combat/push_body.h"
#include "game/combat/recovery_manager.h"
#include "game/combat/sending_view.h"
#include "game/combat/show_queue.h"
#include "game/combat/summon_handler.h"
#include "game/combat/sync_buff_info.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/core/random_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "game/core/uuid_index.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/run/pick_item_hander.h"
#include "game/run/boss_door_handler.h"
#include "game/run/gate_support.h"
#include "game/run/random_room_manager.h"
#include "game/run/teleporter_handler.h"
#include "game/run/scene_director_manager.h"
#include "game/ui/entity_ui_handler.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_custom_track.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_hit_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// The regeneration methods divide per-second amounts by this rather than reading the step length,
// so their rates hold for a physics step of 0.02 s. Change the two together.
constexpr float kStepsPerSecond = 50.0f;
// Zero leaves updateTimer at 0 after a recompute, so a player character recomputes on each of its
// owner's steps. Other entities wait about half a second between recomputes.
constexpr float kPlayerRecomputeInterval = 0.0f;
constexpr float kRecomputeInterval = 0.5f;
constexpr float kSyncInterval = 0.5f;
// The players a kill pays in co-op, room for them from the start.
constexpr std::size_t kPayeesAtOnce = 4;
// Above this a hit is an execute or a scripted kill, not a number worth recording.
constexpr float kRecordedDamageLimit = 1e8f;
// Longer names from a peer are cut: they only label bars and messages.
constexpr std::size_t kMaxPeerNameBytes = 64;

// Whether the sender of a call may act for `object`: it owns the object's view, or the object
// belongs to the room and the sender is the master.
bool SenderSpeaksFor(const engine::net::RemoteCallInfo& info, const engine::GameObject* object) {
  // A null object, or one without a view, has no owner to compare and is refused. With owner 3
  // only actor 3 passes; with owner 0 only the master does. Callers that must accept local objects
  // without a view ask FromHere first.
  const auto* view = object ? object->TryGet<engine::net::NetworkView>() : nullptr;
  if (!view) return false;
  const std::int32_t owner = view->ownerActor();
  return owner != 0 ? owner == info.sender : info.senderIsMaster;
}

// Whether the call comes from this client itself, which vouches for its own objects whether
// they have a view or not.
bool FromHere(const engine::net::RemoteCallInfo& info) {
  // Without a network service nothing counts as sent from here, and the caller's ownership check
  // decides.
  const auto* service = engine::net::NetworkService::Current();
  return service && info.sender == service->client().localActor();
}

}  // namespace

// The strings are the names that senders put in RPC, as "SyncRequestEntityStats" is used below.
// Renaming a method is free, but changing its string cuts it off from calls that still use the old
// one.
void Entity::RemoteCalls(engine::net::RemoteCallTable<Entity>& calls) {
  calls.Add("SyncUpdateEntityStats", &Entity::SyncUpdateEntityStats)
      .Add("SyncUpdateEntitiesStats", &Entity::SyncUpdateEntitiesStats)
      .Add("SyncRequestEntityStats", &Entity::SyncRequestEntityStats)
      .Add("SyncShowEntity", &Entity::SyncShowEntity)
      .Add("SyncSubmitDamage", &Entity::SyncSubmitDamage)
      .Add("SyncSubmitDamageAction", &Entity::SyncSubmitDamageAction)
      .Add("SyncSubmitDamageActions", &Entity::SyncSubmitDamageActions)
      .Add("SyncSubmitRecovery", &Entity::SyncSubmitRecovery)
      .Add("SyncGiveExpOrGold", &Entity::SyncGiveExpOrGold)
      .Add("SyncSendMessages", &Entity::SyncSendMessages)
      .Add("SyncDeathMenu", &Entity::SyncDeathMenu)
      .Add("SyncLoadScene", &Entity::SyncLoadScene)
      .Add("SyncEnemyItems", &Entity::SyncEnemyItems)
      .Add("SyncRandomSeed", &Entity::SyncRandomSeed)
      .Add("SyncPlayTransition", &Entity::SyncPlayTransition)
      .Add("SyncClearPool", &Entity::SyncClearPool)
      .Add("SyncSetCameraTrace", &Entity::SyncSetCameraTrace)
      .Add("SyncChangeQuest", &Entity::SyncChangeQuest)
      .Add("SyncSetQuest", &Entity::SyncSetQuest)
      .Add("SyncBossBar", &Entity::SyncBossBar)
      .Add("SyncStageFactor", &Entity::SyncStageFactor)
      .Add("SyncAddTrack", &Entity::SyncAddTrack)
      .Add("SyncRemoveTrack", &Entity::SyncRemoveTrack)
      .Add("SyncSkillPush", &Entity::SyncSkillPush)
      .Add("SyncSkillTeleport", &Entity::SyncSkillTeleport)
      .Add("SyncCoeff", &Entity::SyncCoeff)
      .Add("SyncEditStatuePoint", &Entity::SyncEditStatuePoint)
      .Add("SyncRequestCreateItem", &Entity::SyncRequestCreateItem)
      .Add("SyncUpdateDeathInfo", &Entity::SyncUpdateDeathInfo);
  calls.Add("SyncRequestSpawnEntity", &Entity::SyncRequestSpawnEntity)
      .Add("SyncRequestEnemyDirector", &Entity::SyncRequestEnemyDirector)
      .Add("SyncRandomRoomGenRoom", &Entity::SyncRandomRoomGenRoom)
      .Add("SyncRandomRoomLoadComplete", &Entity::SyncRandomRoomLoadComplete)
      .Add("SyncOpenBossDoor", &Entity::SyncOpenBossDoor)
      .Add("SyncOpenTeleporter", &Entity::SyncOpenTeleporter)
      .Add("SyncOpenStatue", &Entity::SyncOpenStatue);
}

bool Entity::IsMine() const { return ActsHere(gameObject()); }

// OnDisable undoes this registration. It looks the registry up and checks for null, so a World
// without one is tolerated while objects are being disabled.
void Entity::OnEnable() {
  EntityRegistry::Of(world()).Add(*this);
  // Once per object (the storage stays): its first fights add attackers without allocating.
  entityThreat.threatList.reserve(EntityThreat::kAttackersAtOnce);
  payees_.reserve(kPayeesAtOnce);
}

void Entity::OnDisable() {
  if (auto* registry = world().FindService<EntityRegistry>()) registry->Remove(*this);
}

// Change the faction through here and not by writing the field: Refile tells the registry about
// the change, which a bare assignment would not.
void Entity::SetFactionsType(FactionsType faction) {
  factionsType = faction;
  if (auto* registry = world().FindService<EntityRegistry>()) registry->Refile(*this);
}

void Entity::Start() { Initialize({0, 0, 0}); }

// The spawner has placed the object already; a player character shows itself there.
void Entity::Initialize([[maybe_unused]] engine::Vec3 position) {
  auto* outline = gameObject().TryGet<EffectSpriteOutline>();
  // Done before the ownership check, so copies get it too. The one exception is this client's own
  // player character, whose sorting orders stay as they are.
  if (outline && !(IsPlayerCharacter() && IsMine())) outline->SinkSortingOrders();
  // The reset below is the owner's work. A copy keeps what it has until SyncUpdateEntityStats
  // brings new values.
  if (!IsMine()) return;
  entityThreat.Clear();
  if (outline) {
    outline->outline = false;
    outline->ClearFlash();
  }
  summonDictionary.clear();
  // Items first: the buff reset below drops their buffs, and the re-set routine puts them back.
  auto* items = gameObject().TryGet<ItemHandler>();
  if (items) items->ResetForInitialize();
  // The blocks are released while the two maps still hold them. Clearing the maps first would
  // leave ReleaseBlocks nothing to hand back.
  if (auto* modifiers = gameObject().TryGet<ModifiedStatsHandler>()) {
    modifiers->ClearModifiedStats();
    modifiers->ReleaseBlocks(groupStats.modifiedStats);
    modifiers->ReleaseBlocks(groupStats.modifiedPercentStats);
  }
  groupStats.modifiedStats.clear();
  groupStats.modifiedPercentStats.clear();
  if (auto* buffs = gameObject().TryGet<BuffHandler>()) buffs->ResetForInitialize();
  // Recomputed only after items, modifiers and buffs have been reset, so that the stats do not
  // carry over what a previous life had gathered. The order is the one FixedUpdate uses.
  TotalStatsCheck();
  EntityStatsCheck();
  LevelCheck();
  CurrentStats& c = groupStats.currentStats;
  // The starting amounts come from the base stats and not from the final ones, so bonuses on the
  // maxima do not raise them here.
  c.hp = groupStats.baseStats.maxHp;
  c.shield = groupStats.baseStats.maxShield;
  c.ammo = groupStats.baseStats.maxAmmo;
  if (items) items->StartUpdateItemBuff();
  if (engine::GameObject* ui = gameObject().FindChild("UI"))
    if (auto* bar = ui->TryGet<EntityUIHandler>()) bar->showTimer = 1;
  // Every entity, not only the characters: an enemy the pool hands out again, even within the
  // frame it was parked in, is shown on the copies at once, and at full size.
  SendShow(true);
}

void Entity::InitializeEntity() { Initialize(gameObject().Position()); }

// Out-of-range levels are pulled in: 0 or a negative one becomes 1. The stats are not touched
// here; they follow at the next TotalStatsCheck, which reads the level.
void Entity::SetEntityLevel(int level) { entityLevel.level = std::clamp(level, 1, EntityLevel::kMaxLevel); }

void Entity::PushEntity() {
  // Queued first, so that the view and the position are read before the pool takes the object.
  SendShow(false);
  if (NetworkManager::instance()) NetworkManager::PushObject(gameObject());
  // Also when the pool refuses it (an object it already holds, activated by hand).
  gameObject().SetActive(false);
  if (auto* summon = gameObject().TryGet<SummonHandler>()) summon->RecycleSummon();
}

// The entry waits in a batch instead of going out as a message of its own. Without a view to send
// through, nothing is queued. TakeShow is what applies such an entry to a copy.
void Entity::SendShow(bool isShow) {
  if (auto* view = SendingViewToOthers(gameObject()))
    ObjectShowBatch::Of(world()).QueueEntity(view->viewId(), isShow, gameObject().Position());
}

// Builds the stats, the buffs and the name through stateSync_, then lets it decide, from the
// content and the time, whether anything goes out. A shared batch is tried first, and the entity's
// own message is the fallback.
void Entity::StatsSyncUpdate() {
  auto* view = SendingViewToOthers(gameObject());
  if (!view) return;
  engine::net::ValueMap stats, buffs;
  stateSync_.Build(*this, stats);
  const auto* handler = gameObject().TryGet<BuffHandler>();
  // An entity without a BuffHandler passes an empty map, so the buff part is still built.
  stateSync_.BuildBuffs(handler ? SyncBuffInfo::BuildBuffMap(*handler) : engine::net::ValueMap{}, stats, buffs);
  engine::net::Value name = stateSync_.BuildName(entityName);
  if (!stateSync_.Sends(stats, buffs, name, world().time().time)) return;
  // When Queue returns false, the line below sends the same three values. Queue must therefore
  // leave them unconsumed whenever it refuses.
  if (EntityStatsBatch::Of(world()).Queue(view->viewId(), std::move(name), std::move(stats), std::move(buffs))) return;
  view->RPC("SyncUpdateEntityStats", engine::net::CallTarget::Others, std::move(name), stats, buffs);
}

void Entity::SyncUpdateEntityStats(const engine::net::RemoteCallInfo& info, engine::net::Value nameValue,
                                   engine::net::ValueMap stats, engine::net::ValueMap buffs) {
  // The owner's state is the source, so a state message that reaches it is ignored; only copies
  // apply one.
  if (IsMine()) return;
  if (!info.senderControlsView) {
    engine::LogWarning("[Entity] state of {} from actor {}, who does not own it: dropped", gameObject().Path(), info.sender);
    return;
  }
  // A null name is allowed and leaves entityName as it is. Any other value that is not text drops
  // the whole message before the object is touched.
  if (!nameValue.IsNull() && !nameValue.Is<std::string>()) {
    engine::LogWarning("[Entity] state of {}: the name is no text: dropped", gameObject().Path());
    return;
  }
  // A state from the owner also activates a copy that was inactive here.
  gameObject().SetActive(true);
  if (std::string* name = nameValue.TryGet<std::string>()) {
    // Half a UTF-8 character would make every later frame carrying the name invalid.
    engine::CutUtf8(*name, kMaxPeerNameBytes);
    entityName = std::move(*name);
  }
  if (const int skipped = EntityStateSync::Apply(*this, stats); skipped > 0)
    engine::LogWarning("[Entity] state of {}: {} entries skipped", gameObject().Path(), skipped);
  if (auto* handler = gameObject().TryGet<BuffHandler>())
    if (const int skipped = EntityStateSync::ApplyBuffs(*handler, stats, buffs); skipped > 0)
      engine::LogWarning("[Entity] state of {}: {} buff entries skipped", gameObject().Path(), skipped);
  // Checked after the values are applied. If stateSync_ finds that this copy needs a full state,
  // the request goes to the other clients, and the one that acts for the entity answers it in
  // SyncRequestEntityStats.
  if (stateSync_.NeedsFull(stats, world().time().time))
    if (auto* view = gameObject().TryGet<engine::net::NetworkView>())
      view->RPC("SyncRequestEntityStats", engine::net::CallTarget::Others);
}

// Unpacks states of many entities from one flat array. Each group of kStride elements starts with
// a view id delta, the name, the stats and the buffs. The first pass checks all groups and the
// second applies them, so a malformed group drops the message before anything has changed.
void Entity::SyncUpdateEntitiesStats(const engine::net::RemoteCallInfo& info, engine::net::ValueArray packed) {
  constexpr std::size_t kStride = EntityStatsBatch::kStride;
  const auto malformed = [&](std::size_t at) {
    engine::LogWarning("[Entity] states from actor {} dropped: element {} of {} is malformed", info.sender, at,
                       packed.size());
  };
  if (packed.empty() || packed.size() % kStride != 0 || packed.size() / kStride > EntityStatsBatch::kMaxEntities)
    return malformed(packed.size());
  std::int64_t viewId = 0;
  for (std::size_t i = 0; i < packed.size(); i += kStride) {
    const std::int32_t* delta = packed[i].TryGet<std::int32_t>();
    if (!delta || !packed[i + 2].Is<engine::net::ValueMap>() || !packed[i + 3].Is<engine::net::ValueMap>())
      return malformed(i);
    // Ids are sent as differences: deltas 5, 2 and 1 mean views 5, 7 and 8. A negative delta is
    // accepted as long as the running id stays positive. The sum is 64-bit so that adding two
    // large 32-bit values cannot overflow before the range check.
    viewId += *delta;
    if (viewId <= 0 || viewId > std::numeric_limits<std::int32_t>::max()) return malformed(i);
  }
  auto* service = engine::net::NetworkService::Current();
  viewId = 0;
  for (std::size_t i = 0; service && i < packed.size(); i += kStride) {
    // The pointer is not checked again, because the first pass has already proved the type of this
    // element and of the two maps below.
    viewId += *packed[i].TryGet<std::int32_t>();
    // An entity not here (yet) is left to the full message it will ask for.
    engine::net::NetworkView* view = service->FindView(static_cast<std::int32_t>(viewId));
    Entity* entity = view ? view->gameObject().TryGet<Entity>() : nullptr;
    if (!entity) continue;
    // The message arrived through a single view, but it speaks for many. Whether the sender
    // controls a view is worked out anew for each entity, by the same rule as SenderSpeaksFor, and
    // SyncUpdateEntityStats then drops those that fail it. The name's type is checked there as
    // well.
    const std::int32_t owner = view->ownerActor();
    const engine::net::RemoteCallInfo about{info.sender, view->viewId(), owner != 0 ? owner == info.sender : info.senderIsMaster,
                                            info.senderIsMaster};
    entity->SyncUpdateEntityStats(about, std::move(packed[i + 1]), std::move(*packed[i + 2].TryGet<engine::net::ValueMap>()),
                                  std::move(*packed[i + 3].TryGet<engine::net::ValueMap>()));
  }
}

// Nothing is sent from here. The owner notes the wish in stateSync_, and its next StatsSyncUpdate
// can act on it.
void Entity::SyncRequestEntityStats([[maybe_unused]] const engine::net::RemoteCallInfo& info) {
  if (IsMine()) stateSync_.AskFull();
}

// The identity names the sender's character, which the call's view already is.
void Entity::SyncLoadScene(const engine::net::RemoteCallInfo& info, [[maybe_unused]] std::string uuid,
                           std::string sceneID) {
  SceneLoadManager::SyncLoadScene(info, sceneID);
}

void Entity::SyncEnemyItems(const engine::net::RemoteCallInfo& info, engine::net::ValueMap items) {
  ItemManager::SyncEnemyItems(info, items);
}

// The identity names the sender's character, which the call's view already is.
void Entity::SyncRandomSeed(const engine::net::RemoteCallInfo& info, [[maybe_unused]] std::string uuid,
                            std::int32_t seed) {
  if (!info.senderIsMaster || !info.senderControlsView) {
    engine::LogWarning("[Random] SyncRandomSeed from actor {}, not the master: dropped", info.sender);
    return;
  }
  // Seeds from 1 upward are accepted; 0 and negative ones leave the random queue as it was.
  if (seed <= 0) {
    engine::LogWarning("[Random] SyncRandomSeed with seed {}: dropped", seed);
    return;
  }
  if (RandomManager* random = RandomManager::instance()) random->UpdateRandomQueue(seed, false);
}

void Entity::SyncPlayTransition(const engine::net::RemoteCallInfo& info, [[maybe_unused]] std::string text) {
  if (!info.senderIsMaster || !info.senderControlsView) {
    engine::LogWarning("[Scene] SyncPlayTransition from actor {}, not the master: dropped", info.sender);
    return;
  }
  gameObject().SetActive(true);
  if (TransitionMenuHandler* menu = UIManager::GetTransitionMenu())
    menu->StartRoutine(TransitionMenuHandler::PlayArrowStart(menu->HandleAs<TransitionMenuHandler>()));
}

void Entity::SyncClearPool(const engine::net::RemoteCallInfo& info) { NetworkManager::ReceiveClearPool(info.sender); }

// Static, so it searches the current World. An empty identity, no World or an unknown identity all
// give an empty handle, and callers must be ready for one.
engine::Handle<engine::GameObject> Entity::FindEntityObject(const std::string& id) {
  engine::World* world = engine::World::Current();
  if (id.empty() || !world) return {};
  engine::GameObject* found = UUIDIndex::Of(*world).FindAnyEntity(*world, id);
  return found ? found->handle() : engine::Handle<engine::GameObject>();
}

// A hit is applied by the client that acts for its target; the call is ignored elsewhere. The
// attacker is checked first, then the numbers are read into a DamageInfo, which goes to the
// DamageManager.
void Entity::SyncSubmitDamage(const engine::net::RemoteCallInfo& info, engine::net::Value creatorRef,
                              engine::net::ValueArray numbers, std::int32_t flags, std::string color) {
  if (!IsMine()) return;
  if (!IsEntityRef(creatorRef)) {
    engine::LogWarning("[Entity] hit on {} dropped: the attacker is no entity reference", gameObject().Path());
    return;
  }
  // Empty when the attacker no longer exists here. That differs from a value that is no reference
  // at all, which was dropped above.
  const engine::Handle<engine::GameObject> creator = FindEntityRef(creatorRef);
  // Whoever sends a hit hits with an entity of its own; a shooter that is gone here lets it land.
  if (creator && !FromHere(info) && !SenderSpeaksFor(info, creator.Get())) {
    engine::LogWarning("[Entity] hit on {} from actor {} dropped: the attacker is not the sender's", gameObject().Path(),
                       info.sender);
    return;
  }
  DamageInfo hit(creator, gameObject().handle());
  bool isQueue = false;
  std::string error;
  if (!ReadDamageMessage(numbers, flags, color, hit, isQueue, error)) {
    engine::LogWarning("[Entity] hit on {} dropped: {}", gameObject().Path(), error);
    return;
  }
  if (auto* manager = DamageManager::instance()) manager->OnDamage(hit, isQueue);
}

void Entity::SyncSubmitDamageAction(const engine::net::RemoteCallInfo& info, engine::net::Value targetRef,
                                    std::int32_t hook, engine::net::ValueArray numbers, std::int32_t flags,
                                    std::string color) {
  // The single form of SyncSubmitDamageActions; both end in RunDamageAction.
  if (IsMine()) RunDamageAction(info, targetRef, hook, numbers, flags, color);
}

void Entity::SyncSubmitDamageActions(const engine::net::RemoteCallInfo& info, engine::net::ValueArray packed) {
  if (!IsMine()) return;
  std::vector<DamageActionBatch::Entry> entries;
  std::string error;
  // The whole batch is unpacked before the first hook runs, so a malformed batch runs none of
  // them.
  if (!DamageActionBatch::Unpack(packed, entries, error)) {
    engine::LogWarning("[Entity] hooks of {} from actor {} dropped: {}", gameObject().Path(), info.sender, error);
    return;
  }
  // A hook may destroy or hand over this entity: each is checked again.
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  for (const DamageActionBatch::Entry& e : entries) {
    engine::GameObject* object = self.Get();
    Entity* entity = object ? object->TryGet<Entity>() : nullptr;
    if (!entity || !entity->IsMine()) return;
    entity->RunDamageAction(info, e.target, e.hook, e.message.numbers, e.message.flags, e.message.color);
  }
}

// Runs one buff hook on this entity for a hit that was applied elsewhere. It vets the hook number,
// the target reference, the sender and the numbers in that order, and a failure at any point runs
// nothing.
void Entity::RunDamageAction(const engine::net::RemoteCallInfo& info, const engine::net::Value& targetRef,
                             std::int32_t hook, const engine::net::ValueArray& numbers, std::int32_t flags,
                             const std::string& color) {
  // The number comes from the message, so after the cast it may match no member. Only the five
  // hit-related hooks go on; others, OnLevelUp among them, are ignored without a log entry.
  const auto which = static_cast<BuffHook>(hook);
  if (which != BuffHook::OnHit && which != BuffHook::OnBeHurt && which != BuffHook::OnKill &&
      which != BuffHook::OnBeKill && which != BuffHook::OnCrit)
    return;
  if (!IsEntityRef(targetRef)) {
    engine::LogWarning("[Entity] hook of {} dropped: the target is no entity reference", gameObject().Path());
    return;
  }
  // The hook is sent by the client that applied the hit, which owns the target; a target that is
  // gone here lets it run.
  const engine::Handle<engine::GameObject> target = FindEntityRef(targetRef);
  const std::string_view hookName = BuffHookName(which);
  if (target && !FromHere(info) && !SenderSpeaksFor(info, target.Get())) {
    engine::LogWarning("[Entity] {} hook of {} from actor {} dropped: the target is not the sender's", hookName,
                       gameObject().Path(), info.sender);
    return;
  }
  // The roles are the reverse of SyncSubmitDamage: here this entity is the creator of the hit and
  // the referenced object is its target.
  DamageInfo hit(gameObject().handle(), target);
  bool isQueue = false;
  std::string error;
  if (!ReadDamageMessage(numbers, flags, color, hit, isQueue, error)) {
    engine::LogWarning("[Entity] {} hook of {} dropped: {}", hookName, gameObject().Path(), error);
    return;
  }
  OnComBatStatus();
  if (auto* buffs = gameObject().TryGet<BuffHandler>()) buffs->RunHook(which, &hit);
}

// Stricter than a hit: a healer that cannot be found makes SenderSpeaksFor return false, and the
// heal is dropped. That is also why `creator` can be dereferenced further down without a null
// check. The target identity is not read, since the call has already arrived on the target.
void Entity::SyncSubmitRecovery(const engine::net::RemoteCallInfo& info, std::string creatorId,
                                [[maybe_unused]] std::string targetId, engine::net::ValueMap recovery,
                                bool hasRecoveryInfo) {
  if (!IsMine()) return;
  const engine::GameObject* creator = FindEntityObject(creatorId).Get();
  // Whoever sends a heal heals with an entity of its own.
  if (!SenderSpeaksFor(info, creator)) {
    engine::LogWarning("[Entity] heal of {} from actor {} dropped: the healer is unknown or not the sender's",
                       gameObject().Path(), info.sender);
    return;
  }
  RecoveryInfo heal(creator->handle(), gameObject().handle());
  heal.hasRecoveryInfo = hasRecoveryInfo;
  std::string error;
  if (!RecoveryManager::ReadRecoveryMessage(recovery, heal, error)) {
    engine::LogWarning("[Entity] heal of {} dropped: {}", gameObject().Path(), error);
    return;
  }
  RecoveryManager::SubmitRecovery(heal);
}

void Entity::SyncGiveExpOrGold(const engine::net::RemoteCallInfo& info, engine::net::Value killedRef,
                               std::int32_t giveType, bool computeFromKilled, float value) {
  // Tested against the two known kinds before the cast below, so ApplyExpOrGold receives a valid
  // GiveType.
  if (!IsMine() || (giveType != static_cast<std::int32_t>(GiveType::Exp) && giveType != static_cast<std::int32_t>(GiveType::Gold)))
    return;
  const engine::GameObject* killed = FindEntityRef(killedRef).Get();
  // A reward is paid by the client that owns the killed or giving entity, never by any peer.
  if (!SenderSpeaksFor(info, killed)) {
    engine::LogWarning("[Entity] reward for {} from actor {} dropped: the giver is unknown or not the sender's",
                       gameObject().Path(), info.sender);
    return;
  }
  // The giver exists at this point but may have no Entity. Null is then passed on, and a reward
  // that is to be computed from it pays nothing.
  ApplyExpOrGold(killed ? killed->TryGet<Entity>() : nullptr, static_cast<GiveType>(giveType), computeFromKilled, value);
}

namespace {

/// The longest quest, marker icon or marker name taken from a peer.
constexpr std::size_t kMaxPeerTextBytes = 512;
constexpr float kTraceSize = 9;
constexpr float kTraceSeconds = 0.5f;

// For run-wide state. Being the master is not enough: the call must also come through a view the
// sender controls. The refusal is logged here, so callers simply return.
bool FromMaster(const engine::net::RemoteCallInfo& info, std::string_view call) {
  if (info.senderIsMaster && info.senderControlsView) return true;
  engine::LogWarning("[Run] {} from actor {}, not the master: dropped", call, info.sender);
  return false;
}

// The wider check, for calls that any player may make through a view it controls. FromMaster asks
// for this and the master's role as well.
bool FromController(const engine::net::RemoteCallInfo& info, std::string_view call) {
  if (info.senderControlsView) return true;
  engine::LogWarning("[UI] {} from actor {}, who does not control the view: dropped", call, info.sender);
  return false;
}

// Null while there is no UI manager or its handle is empty. The callers skip the display part
// then, as they do with Hud below.
UICustomTrack* CustomTrack() {
  UIManager* ui = UIManager::instance();
  return ui ? ui->customTrack.Get() : nullptr;
}

UIHudHandler* Hud() {
  UIManager* ui = UIManager::instance();
  return ui ? ui->hudHandler.Get() : nullptr;
}

}  // namespace

void Entity::SyncSetCameraTrace(const engine::net::RemoteCallInfo& info) {
  if (!FromMaster(info, "SyncSetCameraTrace")) return;
  CameraManager::SetCameraTrace({}, kTraceSize, kTraceSeconds);
  CameraManager::SetIsFrontSightTrace(true);
}

void Entity::SyncChangeQuest(const engine::net::RemoteCallInfo& info, std::string quest) {
  if (!FromMaster(info, "SyncChangeQuest")) return;
  // Over-long display text is shortened and still shown, unlike an identity, which SyncBossBar
  // refuses when it is too long.
  engine::CutUtf8(quest, kMaxPeerTextBytes);
  if (UIHudHandler* hud = Hud()) hud->ChangeQuest(quest, false);
}

void Entity::SyncSetQuest(const engine::net::RemoteCallInfo& info, std::string quest) {
  if (!FromMaster(info, "SyncSetQuest")) return;
  engine::CutUtf8(quest, kMaxPeerTextBytes);
  if (UIHudHandler* hud = Hud()) hud->SetQuest(quest, false);
}

void Entity::SyncBossBar(const engine::net::RemoteCallInfo& info, std::string targetId) {
  if (!FromController(info, "SyncBossBar")) return;
  // Dropped and not cut, because a shortened identity would no longer name the same entity.
  if (targetId.size() > kMaxPeerTextBytes) {
    engine::LogWarning("[UI] SyncBossBar with an identity of {} bytes: dropped", targetId.size());
    return;
  }
  // An identity that is not found here passes null on as the target.
  if (UIHudHandler* hud = Hud()) hud->SetBossInfoTarget(FindEntityObject(targetId).Get());
}

void Entity::SyncStageFactor(const engine::net::RemoteCallInfo& info, float stagesCompleted) {
  if (!FromMaster(info, "SyncStageFactor")) return;
  // The finite test comes first because NaN would pass both comparisons. The accepted range is 1
  // to 1000000, and the fraction is dropped below: 3.7 is stored as 3.
  if (!std::isfinite(stagesCompleted) || stagesCompleted < 1 || stagesCompleted > 1e6f) {
    engine::LogWarning("[Run] SyncStageFactor with {}: dropped", stagesCompleted);
    return;
  }
  CoeffManager::statics().StagesCompleted = std::trunc(stagesCompleted);
}

void Entity::SyncCoeff(const engine::net::RemoteCallInfo& info, engine::net::ValueMap coeff) {
  if (!FromMaster(info, "SyncCoeff")) return;
  // A partly bad map is still used: the good keys are applied and the rest are counted for the
  // log.
  if (const int skipped = CoeffManager::ApplyCoeff(coeff); skipped > 0)
    engine::LogWarning("[Run] SyncCoeff: {} missing or malformed keys kept their values", skipped);
}

void Entity::SyncEditStatuePoint(const engine::net::RemoteCallInfo& info, std::int32_t curStatue, bool isDoorOpen,
                                 bool isBossKill) {
  if (!FromMaster(info, "SyncEditStatuePoint")) return;
  CoeffManager* run = CoeffManager::instance();
  if (!run) return;
  // These values steer the gates: SyncOpenBossDoor refuses once isDoorOpen is set, and
  // SyncOpenTeleporter refuses until isBossKill is set.
  run->curStatue = curStatue;
  run->isDoorOpen = isDoorOpen;
  run->isBossKill = isBossKill;
}

void Entity::SyncUpdateDeathInfo(const engine::net::RemoteCallInfo& info, engine::net::ValueMap sheet) {
  if (!FromMaster(info, "SyncUpdateDeathInfo")) return;
  ArchiveManager* archive = ArchiveManager::instance();
  if (!archive) return;
  // When the sheet is refused, the method returns before the finish menu is refreshed.
  if (!FinishMenuHandler::ApplyDeathInfo(archive->GetGameStats(), sheet)) {
    engine::LogWarning("[Run] SyncUpdateDeathInfo with an unknown row or a bad value: dropped");
    return;
  }
  if (FinishMenuHandler* finish = UIManager::GetFinishMenu()) finish->UpdateFinishMneuInfo();
  engine::LogInfo("接收主机死亡信息数据");
}

// Creates one item of the given rarity at each point. One bad point, too many points or a rarity
// out of range drops the whole request, so a part of it is never carried out.
void Entity::SyncRequestCreateItem(const engine::net::RemoteCallInfo& info, std::int32_t rarity,
                                   std::vector<engine::Vec3> points) {
  static constexpr std::size_t kMaxDropPoints = 8;
  if (!NetworkManager::IsMasterClient()) return;
  // True for an empty list as well, which is why emptiness is tested on its own below.
  const bool finite = std::all_of(points.begin(), points.end(), [](const engine::Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  });
  if (!info.senderControlsView || rarity < 0 || rarity > static_cast<std::int32_t>(ItemRarity::Monster) ||
      points.empty() || points.size() > kMaxDropPoints || !finite) {
    engine::LogWarning("[Item] SyncRequestCreateItem from actor {} (rarity {}, {} points): dropped", info.sender, rarity,
                       points.size());
    return;
  }
  for (const engine::Vec3& at : points) PickItemHander::CreateItem(static_cast<ItemRarity>(rarity), at);
}

// The HUD's marker list keeps identities only until the canvas markers are built: the
// position, colour, icon and name are checked and then not kept.
void Entity::SyncAddTrack(const engine::net::RemoteCallInfo& info, std::string id, engine::Vec3 position,
                          std::vector<float> color, std::string icon, std::string name) {
  if (!FromController(info, "SyncAddTrack")) return;
  const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                      std::all_of(color.begin(), color.end(), [](float c) { return std::isfinite(c); });
  // Exactly four colour parts are required, because indexes 0 to 3 are read below without a
  // further check.
  if (id.empty() || id.size() > kMaxPeerTextBytes || color.size() != 4 || !finite) {
    engine::LogWarning("[UI] SyncAddTrack with a bad identity, position or colour: dropped");
    return;
  }
  engine::CutUtf8(icon, kMaxPeerTextBytes);
  engine::CutUtf8(name, kMaxPeerTextBytes);
  if (UICustomTrack* track = CustomTrack()) track->AddTrack(id, position, {color[0], color[1], color[2], color[3]}, icon, name);
}

void Entity::SyncRemoveTrack(const engine::net::RemoteCallInfo& info, std::string id, std::string name) {
  if (!FromController(info, "SyncRemoveTrack")) return;
  UICustomTrack* track = CustomTrack();
  if (!track) return;
  // The name takes precedence: the identity is used only when the name is empty.
  if (name.empty()) track->RemoveTrack(id);
  else track->RemoveTrackName(name);
}

// Only the master spawns: the other clients' copies of the sender hear the request and let it be.
void Entity::SyncRequestSpawnEntity(const engine::net::RemoteCallInfo& info, std::int32_t index, std::int32_t count) {
  // Asked before the sender check, so that clients other than the master leave without logging a
  // refusal.
  if (!NetworkManager::IsMasterClient()) return;
  if (!FromController(info, "SyncRequestSpawnEntity")) return;
  SceneDirectorManager::SpawnEntities(index, count);
}

void Entity::SyncRequestEnemyDirector(const engine::net::RemoteCallInfo& info, std::int32_t credits) {
  if (!NetworkManager::IsMasterClient()) return;
  if (!FromController(info, "SyncRequestEnemyDirector")) return;
  SceneDirectorManager::StartWave(credits);
}

// The level generator that builds this client's map is not built yet; the call is received
// and logged so the master's handshake can be followed.
void Entity::SyncRandomRoomGenRoom(const engine::net::RemoteCallInfo& info) {
  if (!FromMaster(info, "SyncRandomRoomGenRoom")) return;
  engine::LogInfo("接收到房主地图加载完毕, 开始加载自身地图...");
}

void Entity::SyncRandomRoomLoadComplete(const engine::net::RemoteCallInfo& info) {
  if (!NetworkManager::IsMasterClient()) return;
  if (!FromController(info, "SyncRandomRoomLoadComplete")) return;
  // False means this actor has already been counted, so a repeated report does not start another
  // check.
  if (!RandomRoomManager::CountLoadComplete(info.sender)) {
    engine::LogWarning("[Room] actor {} reported this level built again: counted once", info.sender);
    return;
  }
  // Started for each report that was counted; the routine itself judges whether all are in.
  StartRoutine(RandomRoomManager::LoadCompleteCheck());
}

namespace {

// The gate named by a peer, logged as found; null unless this client owns it.
engine::GameObject* OwnedGate(const engine::net::RemoteCallInfo& info, std::string_view call, std::string& id) {
  // Null covers a refused sender, an unknown identity and a gate this client does not act for, so
  // the callers need a single test. The identity is cut in place, in the caller's own string,
  // before it is looked up.
  if (!FromController(info, call)) return nullptr;
  engine::CutUtf8(id, kMaxPeerTextBytes);
  engine::GameObject* found = FindByIdentity(id);
  engine::LogInfo("{}", found ? found->Path() : std::string("None"));
  return found && ActsHere(*found) ? found : nullptr;
}

}  // namespace

// Opening and clearing go through the run state's EditStatuePoint, which passes them on to every
// client from the master.
void Entity::SyncOpenBossDoor(const engine::net::RemoteCallInfo& info, std::string id) {
  engine::GameObject* door = OwnedGate(info, "SyncOpenBossDoor", id);
  CoeffManager* coeff = CoeffManager::instance();
  auto* handler = door ? door->TryGet<BossDoorHandler>() : nullptr;
  // The isDoorOpen flag makes a second request harmless: once the run state records the door as
  // open, later calls stop here.
  if (!handler || !coeff || coeff->isDoorOpen) return;
  engine::LogInfo("大门启动");
  handler->StartGame();
  CoeffManager::EditStatuePoint(StatuePointType::Open, 0);
}

void Entity::SyncOpenTeleporter(const engine::net::RemoteCallInfo& info, std::string id) {
  engine::GameObject* teleporter = OwnedGate(info, "SyncOpenTeleporter", id);
  CoeffManager* coeff = CoeffManager::instance();
  auto* handler = teleporter ? teleporter->TryGet<TeleporterHandler>() : nullptr;
  // The reverse of the door's test: the teleporter starts only after isBossKill has been set for
  // this level.
  if (!handler || !coeff || !coeff->isBossKill) return;
  engine::LogInfo("传送启动");
  handler->StartNextLevel();
  CoeffManager::EditStatuePoint(StatuePointType::Clear, 0);
}

void Entity::SyncOpenStatue(const engine::net::RemoteCallInfo& info, std::string id) {
  engine::GameObject* statue = OwnedGate(info, "SyncOpenStatue", id);
  auto* buffs = statue ? statue->TryGet<BuffHandler>() : nullptr;
  // The buff itself marks the statue as activated, so a repeated request finds it and stops. No
  // separate flag is kept.
  if (!buffs || buffs->FindBuff(kStatueBuff)) return;
  auto data = BuffManager::GetBuffData(kStatueBuff);
  if (!data) {
    engine::LogWarning("[Statue] no buff {}: the statue stays shut", kStatueBuff);
    return;
  }
  engine::LogInfo("激活雕像");
  // The statue is both the creator and the target of its buff.
  buffs->AddBuff(BuffInfo(std::move(data), statue->handle(), statue->handle()));
}

void Entity::SyncSendMessages(const engine::net::RemoteCallInfo& info, std::string message) {
  if (!info.senderControlsView) return;
  // Cut to the message bar's own limit for texts from peers, not to the general one above.
  engine::CutUtf8(message, MessageBarHandler::kMaxPeerMessageBytes);
  if (UIManager* ui = UIManager::instance())
    if (MessageBarHandler* bar = ui->messageHandler.Get()) bar->SendSyncMessages(message);
}

void Entity::SyncDeathMenu(const engine::net::RemoteCallInfo& info) {
  if (!info.senderControlsView) return;
  if (FinishMenuHandler* finish = UIManager::GetFinishMenu()) finish->PlayOpenFinshAnimation();
}

// The entity that receives this is only the carrier: the entries name views of their own, and one
// that names no entity is reported with the text given here.
void Entity::SyncShowEntity(const engine::net::RemoteCallInfo& info, std::string shows) {
  std::vector<TakenShow<ObjectShow>> taken;
  TakeShows<Entity>(info, shows, world().FindService<engine::net::NetworkService>(), "[Entity] SyncShowEntity",
                    "an entry names a view that is no entity", [](const ObjectShow&) { return nullptr; }, taken);
}

// Applies one show entry. Hiding sets the scale to 0 and showing sets it back to 1, so a copy that
// is reused does not stay invisible. The activation comes last, after the position and the scale
// are in place, so the object does not appear at its old spot.
void Entity::TakeShow(const ObjectShow& show) {
  engine::GameObject& o = gameObject();
  if (show.isShow) {
    o.SetPosition(show.position);
    if (engine::GameObject* ui = o.FindChild("UI"))
      if (auto* bar = ui->TryGet<EntityUIHandler>()) bar->showTimer = 1;
    o.transform().localScale = {1, 1, 1};
  } else {
    o.transform().localScale = {0, 0, 0};
  }
  if (auto* outline = o.TryGet<EffectSpriteOutline>()) outline->ClearFlash();
  o.SetActive(show.isShow);
}

void Entity::FixedUpdate() {
  // A shot's entity recomputes nothing: told before the ownership, which costs more to ask.
  if (!(updateTimer > 0) && gameObject().TryGet<ShotEntityRole>()) return;
  if (!IsMine()) return;
  const float dt = world().time().fixedDeltaTime;
  if (updateTimer > 0) {
    updateTimer -= dt;
  } else {
    // Set before the recompute. With 0.5 and a step of 0.02, the timer takes about 25 steps to run
    // down and the recompute follows on the next one.
    updateTimer = IsPlayerCharacter() ? kPlayerRecomputeInterval : kRecomputeInterval;
    // The totals for the current level come first and the final stats after them; the level check
    // and the threat order follow.
    TotalStatsCheck();
    EntityStatsCheck();
    LevelCheck();
    ThreatUpdate();
  }
  // Outside the timer, since hp, shield and the other current values change between two
  // recomputes.
  CurrentStatsCheck();
  if (syncUpdateTimer > 0) {
    syncUpdateTimer -= dt;
  } else {
    syncUpdateTimer = kSyncInterval;
    StatsSyncUpdate();
  }
  // Both timers count up from the last event, and OnDamageHandle sets beHurtTimer back to 0. The
  // combat status is derived anew on each step and not stored by whoever starts a fight.
  combatTimer += dt;
  beHurtTimer += dt;
  combatStatus = combatTimer >= kCombatTime ? CombatStatus::CombatFalse : CombatStatus::CombatTrue;
  // The shieldTimer stat is added to the fixed delay, so a larger value postpones recovery and a
  // negative one brings it forward. Healing below has no such wait.
  if (beHurtTimer >= groupStats.entityStats.shieldTimer + kShieldDelay) OnShieldRecovery();
  OnHealingRecovery();
}

void Entity::TotalStatsCheck() { groupStats.TotalStatsCheck(entityLevel.level); }

void Entity::EntityStatsCheck() { groupStats.EntityStatsCheck(); }

void Entity::LevelCheck() {
  // The hooks go in as a callback, so the level bookkeeping needs to know nothing about buffs.
  entityLevel.Check([this] { RunLevelUpHooks(); });
}

void Entity::RunLevelUpHooks() {
  // There is no hit behind a level-up, so the hook receives null and must not read a DamageInfo.
  if (auto* buffs = gameObject().TryGet<BuffHandler>()) buffs->RunHook(BuffHook::OnLevelUp, nullptr);
}

void Entity::ThreatUpdate() {
  // Player characters are skipped here just as OnDamageHandle adds no threat for them.
  if (IsPlayerCharacter()) return;
  entityThreat.Order();
}

void Entity::CurrentStatsCheck() { groupStats.CurrentStatsCheck(); }

// Half of the maximum per second: with a maxShield of 100 each step adds 1, which fills an empty
// shield in 100 steps, or 2 seconds.
void Entity::OnShieldRecovery() { groupStats.currentStats.shield += groupStats.entityStats.maxShield * 0.5f / kStepsPerSecond; }

void Entity::OnHealingRecovery() {
  const EntityStats& m = groupStats.entityStats;
  // healing is an amount per second and healingPercent a bonus on it. With 10 and 50 a step adds
  // 10 / 50 * 1.5 = 0.3, which makes 15 per second.
  groupStats.currentStats.hp += m.healing / kStepsPerSecond * (1.0f + m.healingPercent / 100.0f);
}

bool Entity::IsMyFaction(const engine::GameObject* other) const {
  const Entity* e = other ? other->TryGet<Entity>() : nullptr;
  return e && e->factionsType == factionsType;
}

// Null and objects without an Entity are answered with false. AddThreat and TakeThreat apply the
// same test and do nothing for them.
bool Entity::HasExist(const engine::GameObject* other) const {
  return other && other->TryGet<Entity>() && entityThreat.Has(other->handle());
}

void Entity::AddThreat(const engine::GameObject* other, float value) {
  if (other && other->TryGet<Entity>()) entityThreat.Add(other->handle(), value);
}

void Entity::TakeThreat(const engine::GameObject* other, float value) {
  if (other && other->TryGet<Entity>()) entityThreat.Take(other->handle(), value);
}

// The reward is either computed here from the killed entity's final `value` or given by the caller
// as an amount. In the first case `amount` is not read, and a null `killed` pays nothing.
void Entity::ApplyExpOrGold(const Entity* killed, GiveType type, bool computeFromKilled, float amount) {
  std::int32_t reward = 0;
  if (computeFromKilled) {
    if (!killed) return;
    const float value = killed->groupStats.entityStats.value;
    reward = type == GiveType::Exp ? CoeffManager::ComputeEnemyExpReward(value) : CoeffManager::ComputeEnemyGoldReward(value);
  } else {
    // The fraction is dropped: 7.9 pays 7, and 0.9 becomes 0 and is stopped by the next test.
    reward = engine::expr::TruncateToInt32(amount);
  }
  if (reward <= 0) return;
  if (type == GiveType::Exp) entityLevel.AddExp(reward);
  else if (type == GiveType::Gold) groupStats.currentStats.money += static_cast<float>(reward);
}

// Having a PlayerMoveLink is what makes an entity a player character throughout this code.
bool Entity::IsPlayerCharacter() const { return gameObject().TryGet<PlayerMoveLink>() != nullptr; }

// Shows the hit, records it and takes it from the entity's pools. Returns true when hp has reached
// 0, which isCanBeKill weighs against a possible revival.
bool Entity::OnDamageHandle(DamageInfo& info) {
  // The number shows the amount as it came, so a negative hit (or NaN) shows none; neither is
  // applied, though: a negative hit would heal through the damage path.
  const bool shown = info.damage >= 0;
  const float d = shown ? info.damage : 0.0f;
  // Written back, so that code reading the hit afterwards sees the amount that was really applied.
  info.damage = d;
  if (shown && info.hasDamageInfo) {
    static const std::string kWhite = "#FFFFFF";
    const std::string& color = info.damageComputeInfo ? info.damageComputeInfo->color : kWhite;
    NetworkManager::SyncCreateUIDamageInfo(IdentityRefOf(gameObject()), d, info.IsCrit(), color, info.position.xy());
    if (d > 0.1f && IsPlayerCharacter() && IsMine())
      if (UIManager* ui = UIManager::instance())
        if (UIHitHandler* overlay = ui->uiHitHandler.Get()) overlay->PlayOnHit();
  }
  // A hit that does no damage ends here: its number has been shown, but nothing is recorded, no
  // threat is added and the pools stay as they are.
  if (!info.IsOnDamage()) return false;

  engine::GameObject* attacker = info.creator.Get();
  Entity* attackerEntity = attacker ? attacker->TryGet<Entity>() : nullptr;
  ArchiveManager* sheet = ArchiveManager::instance();
  // Only damage dealt by a player character is recorded, and only while the attacker still exists
  // here.
  if (sheet && attackerEntity && attackerEntity->IsPlayerCharacter() && d <= kRecordedDamageLimit) {
    const std::int32_t whole = engine::expr::TruncateToInt32(d);
    sheet->AddGameStats("造成总伤害", whole);
    sheet->SetGameStats("造成最高伤害", std::to_string(whole), true);
  }
  if (IsPlayerCharacter()) {
    if (sheet) sheet->AddGameStats("受到伤害", engine::expr::TruncateToInt32(d));
    // A player character gets this modifier for having been hit. Other entities remember their
    // attacker instead, and lastDamageTarget later tells DeathHandling whom to pay.
    if (auto* modifiers = gameObject().TryGet<ModifiedStatsHandler>()) modifiers->AddModifiedStatsById("受击无敌帧");
  } else if (attacker) {
    // The attacker may already be gone (a shot landing after its shooter died): no threat then.
    AddThreat(attacker, d);
    entityThreat.lastDamageTarget = attacker->handle();
  }
  entityThreat.lastDamage = d;
  // Restarts the wait for shield recovery, even when the amount was 0.
  beHurtTimer = 0;

  CurrentStats& c = groupStats.currentStats;
  // Damage goes through tempHp, then shield, then hp, and a negative rest is carried on as its
  // absolute value. With 10, 20 and 50 and a hit of 45, t is -35, s is -15 and hp ends at 35. A
  // pool that lands exactly on 0 is emptied and passes 0 on.
  const float t = c.tempHp - d;
  if (t > 0) {
    c.tempHp = t;
    return false;
  }
  c.tempHp = 0;
  const float s = c.shield - std::fabs(t);
  if (s > 0) {
    c.shield = s;
    return false;
  }
  c.shield = 0;
  const float h = c.hp - std::fabs(s);
  if (h <= 0) {
    c.hp = 0;
    return true;
  }
  c.hp = h;
  return false;
}

// Called in two phases for one hit. With isOnDamage it takes the damage and reports whether the
// entity would die; without it, after the hooks, it confirms the death and carries it out. An
// inactive entity is refused, so one that DeathHandling has parked cannot die a second time.
bool Entity::isCanBeKill(DamageInfo& info, bool isOnDamage) {
  if (!IsMine() || !gameObject().activeInHierarchy()) return false;
  if (isOnDamage) {
    const bool dead = OnDamageHandle(info);
    if (!beHitAudio.empty())
      if (auto* audio = AudioManager::instance()) audio->CreateAudio(gameObject().Position(), audio->FindSEAduio(beHitAudio));
    // Revive is tried only when the hit was lethal, because it uses up an item. A successful
    // revival makes the answer false.
    return dead && !Revive();
  }
  // After the OnBeKill hooks: the damage is already taken, so the target is dead only if it is
  // still at 0. (Subtracting the damage again would kill a target those hooks healed.)
  const CurrentStats& c = groupStats.currentStats;
  if (c.hp + (c.shield + c.tempHp) > 0) return false;
  // Asked again, since the hooks in between may have given the entity a revival item.
  if (Revive()) return false;
  DeathHandling();
  return true;
}

// Uses up one kReviveItem, if the entity holds one, to undo its death. Returns false and changes
// nothing without the item.
bool Entity::Revive() {
  auto* items = gameObject().TryGet<ItemHandler>();
  const ItemInfo* held = items ? items->FindItem(kReviveItem) : nullptr;
  if (!held) return false;
  // A copy: taking the last one frees the held record.
  const ItemInfo stone = *held;
  items->TakeItem(stone, 1);
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  if (auto* buffs = gameObject().TryGet<BuffHandler>()) buffs->AddBuff(BuffInfo(BuffManager::GetBuffData(kReviveBuff), self, self));
  // Lifted just above 0 before the heal is submitted, so the entity no longer reads as dead even
  // if the heal takes effect later. The heal adds 40 percent of the final maximum: 80 for a maxHp
  // of 200.
  groupStats.currentStats.hp = 0.5f;
  RecoveryInfo heal(self, self);
  heal.position = gameObject().Position();
  heal.hpRecovery = groupStats.entityStats.maxHp * 0.4f;
  RecoveryManager::SubmitRecovery(heal);
  return true;
}

// Ends a life for good: players go to the CharactersManager, bosses are left alone, and any other
// entity pays its rewards, is counted and is parked.
void Entity::DeathHandling() {
  if (IsPlayerCharacter()) {
    CharactersManager::MinePlayerDeath();
    return;
  }
  // A boss is neither paid for, counted nor parked by this method.
  if (groupStats.entityStats.isBoss > 0) return;
  engine::GameObject* killer = entityThreat.lastDamageTarget.Get();
  // A summon's kill is its creator's. A killer that is gone (or a summon whose creator is
  // unknown here) forfeits its own share only; in co-op the players are still paid.
  if (const auto* summon = killer ? killer->TryGet<SummonHandler>() : nullptr) killer = summon->creator.Get();
  const engine::GameObject& self = gameObject();
  // With more than one player, the killer receives a half share and the players receive one each.
  // A killer that is itself the local player is therefore paid twice, which adds up to two halves.
  if (CoeffManager::PlayerCount() > 1) {
    const float half = groupStats.entityStats.value * 0.5f;
    // Halves the entity's value before the reward formulas are applied, so a value of 40 enters
    // them as 20. The finished amounts are passed with computeFromKilled off; otherwise the
    // receiver would work from the full value.
    auto giveHalf = [&](engine::GameObject& receiver) {
      CoeffManager::GiveExpOrGold(self, receiver, GiveType::Exp, false,
                                  static_cast<float>(CoeffManager::ComputeEnemyExpReward(half)));
      CoeffManager::GiveExpOrGold(self, receiver, GiveType::Gold, false,
                                  static_cast<float>(CoeffManager::ComputeEnemyGoldReward(half)));
    };
    if (killer) giveHalf(*killer);
    // The local player character first, then the other players.
    if (engine::GameObject* mine = NetworkManager::GetMinePlayer()) giveHalf(*mine);
    // Gathered first, since paying may change the players; a payment that comes back here
    // gathers into a list of its own.
    std::vector<engine::Handle<engine::GameObject>> payees = std::move(payees_);
    payees.clear();
    NetworkManager::ForEachPlayer([&payees](engine::GameObject& p) { payees.push_back(p.handle()); });
    for (const auto& p : payees)
      if (engine::GameObject* receiver = p.Get()) giveHalf(*receiver);
    payees_ = std::move(payees);
  } else if (killer) {
    // With computeFromKilled on, ApplyExpOrGold works the reward out from this entity's full
    // value, and the 0 is not used.
    CoeffManager::GiveExpOrGold(self, *killer, GiveType::Exp, true, 0);
    CoeffManager::GiveExpOrGold(self, *killer, GiveType::Gold, true, 0);
  }
  if (ArchiveManager* sheet = ArchiveManager::instance()) sheet->AddGameStats("击败怪物", 1);
  // Parked last, because the payments above read this entity's stats and name it as the giver.
  PushEntity();
}

void Entity::SyncSkillPush(std::string id, engine::Vec2 impulse) {
  if (!IsMine()) return;
  // The call must name this very entity, and NaN or infinite parts are refused before they can
  // reach the physics body.
  if (id != IdentityOf(gameObject()) || !std::isfinite(impulse.x) || !std::isfinite(impulse.y)) {
    // Shortened for the log line only; the comparison above used the full text.
    engine::CutUtf8(id, kMaxPeerNameBytes);
    engine::LogWarning("[Entity] SyncSkillPush on {} naming '{}' with ({}, {}): dropped", gameObject().Path(), id,
                       impulse.x, impulse.y);
    return;
  }
  PushBody(gameObject(), impulse);
}

void Entity::SyncSkillTeleport(std::string id, float x, float y) {
  if (!IsMine()) return;
  // The same test as in SyncSkillPush, here guarding the position.
  if (id != IdentityOf(gameObject()) || !std::isfinite(x) || !std::isfinite(y)) {
    engine::CutUtf8(id, kMaxPeerNameBytes);
    engine::LogWarning("[Entity] SyncSkillTeleport on {} naming '{}' to ({}, {}): dropped", gameObject().Path(), id, x,
                       y);
    return;
  }
  // Only x and y are sent, and z is set to 0 whatever it was before.
  gameObject().SetPosition({x, y, 0});
}

}  // namespace game
