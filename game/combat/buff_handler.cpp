/*
 * Keeps the buffs an object holds, one record per definition id in priority order, and runs their
 * hook modules. A buff enters through AddBuff or SetBuff, which update the held record or go on to
 * AddNewBuff, and leaves through RemoveBuff. FixedUpdate starts tick passes and LateUpdate walks
 * them along the list, calling TickBuff for one buff at a time. Modules may call back into the
 * handler at any of these points, so records are shared pointers, and creating_ and removing_ stop
 * a buff from re-entering its own OnCreate or OnRemove.
 */
#include "game/combat/buff_handler.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/utf8_cut.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_manager.h"
#include "game/combat/entity.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/placeholder_type.h"

namespace game {

namespace {

const Entity* EntityOf(engine::Handle<engine::GameObject> object) {
  const engine::GameObject* o = object.Get();
  return o ? o->TryGet<Entity>() : nullptr;
}

// NaN or an infinity (a division by a zero stat) would never count down to 0: such a buff
// would stay for good without being `isForever`, so it counts as not evaluating.
std::optional<float> Duration(const BuffInfo& buff, const Entity* entity) {
  // Callers change curStack before they evaluate, so the expression is given the new stack count.
  const PlaceholderType context(entity, &buff);
  const auto duration = PlaceholderManager::Expression(buff.buffData->duration, &context);
  if (duration && !std::isfinite(*duration)) {
    engine::LogError("[Buff] {}: the duration is not a finite number", buff.buffData->id);
    return std::nullopt;
  }
  return duration;
}

// A peer's text as a log line shows it: long enough to tell, and cut on a character boundary.
std::string Shown(std::string text) {
  engine::CutUtf8(text, 64);
  return text;
}

// The entity object of a peer's identity, or null with a log line naming the call.
engine::GameObject* Named(std::string_view call, const std::string& id, std::string_view role) {
  engine::GameObject* o = Entity::FindEntityObject(id).Get();
  if (!o) engine::LogInfo("[Buff] {}: no entity has the {} id \"{}\"", call, role, Shown(id));
  return o;
}

}  // namespace

void BuffHandler::RemoteCalls(engine::net::RemoteCallTable<BuffHandler>& calls) {
  calls.Add("SyncAddBuff", &BuffHandler::SyncAddBuff)
      .Add("SyncRemoveBuff", &BuffHandler::SyncRemoveBuff)
      .Add("SyncRemoveAllBuff", &BuffHandler::SyncRemoveAllBuff);
}

bool BuffHandler::IsMine() const { return ActsHere(gameObject()); }

// Matches by address, not by id, so a null from a failed FindBuff gives end() and RemoveBuff does
// nothing.
std::vector<std::shared_ptr<BuffInfo>>::iterator BuffHandler::Held(const BuffInfo* buffInfo) {
  return std::find_if(buffList.begin(), buffList.end(), [buffInfo](const auto& b) { return b.get() == buffInfo; });
}

BuffInfo* BuffHandler::FindBuff(std::string_view buffDataID) const {
  for (const auto& b : buffList)
    if (b->buffData && b->buffData->id == buffDataID) return b.get();
  return nullptr;
}

// The strict comparison keeps equal priorities in the order they were added: a new 1 joining 1, 3
// lands between them.
void BuffHandler::InsertionSort(std::vector<std::shared_ptr<BuffInfo>>& list) {
  auto priority = [](const std::shared_ptr<BuffInfo>& b) { return b->buffData ? b->buffData->priority : 0; };
  for (std::size_t i = 1; i < list.size(); ++i)
    for (std::size_t j = i; j > 0 && priority(list[j]) < priority(list[j - 1]); --j) std::swap(list[j], list[j - 1]);
}

void BuffHandler::RunModules(BuffHook hook, BuffInfo& buff, DamageInfo* damageInfo) {
  if (!buff.buffData) return;
  LentList<engine::Handle<engine::GameObject>> targets(spareTargets_);
  targets->push_back(buff.target);
  // The definition is shared and immutable, so its list can be walked while modules run.
  const std::shared_ptr<const BuffData> data = buff.buffData;
  for (const auto& module : data->Hook(hook))
    if (module) module->Apply(*targets, &buff, damageInfo);
}

// A buff is not in the list while its OnCreate runs, so FindBuff would miss it, and a nested add
// would start OnCreate over again or leave two records of one id.
bool BuffHandler::Creating(std::string_view buffDataID) const {
  if (std::find(creating_.begin(), creating_.end(), buffDataID) == creating_.end()) return false;
  engine::LogWarning("[Buff] {} on {} added while its OnCreate runs: ignored", buffDataID, gameObject().Path());
  return true;
}

// Re-applying adds a stack up to maxStack, but the timer is updated even at the cap. With maxStack
// 3, 2 stacks, 4 s left and a duration of 5 under Add, one call gives 3 stacks and 9 s, the next 3
// stacks and 14 s.
void BuffHandler::AddBuff(BuffInfo buffInfo) {
  if (!buffInfo.buffData || Creating(buffInfo.buffData->id)) return;
  if (BuffInfo* held = FindBuff(buffInfo.buffData->id)) {
    const BuffData& data = *held->buffData;
    if (held->curStack < data.maxStack) {
      ++held->curStack;
      held->stackCreator.push_back(buffInfo.creator);
    }
    if (data.buffUpdateTime == BuffUpdateTimeEnum::Keep) return;
    // Evaluated for the creator of the held record, not for the one adding this stack. A failure
    // leaves the timer alone, but the stack gained above stays.
    const auto duration = Duration(*held, EntityOf(held->creator));
    if (!duration) return;
    if (data.buffUpdateTime == BuffUpdateTimeEnum::Add) held->durationTimer += *duration;
    else held->durationTimer = *duration;
    return;
  }
  // Looked up before the call, because the order in which arguments are initialized is not fixed
  // and the record might already be moved from.
  const Entity* context = EntityOf(buffInfo.creator);
  AddNewBuff(std::move(buffInfo), context);
}

// Sets the stack count instead of adding one, and restarts the timer whatever buffUpdateTime says.
void BuffHandler::SetBuff(BuffInfo buffInfo) {
  if (!buffInfo.buffData || Creating(buffInfo.buffData->id)) return;
  const Entity* own = gameObject().TryGet<Entity>();
  // Falls back to this object's own entity when no creator is given; AddBuff has no such fallback.
  auto contextEntity = [own](const BuffInfo& b) { return b.creator ? EntityOf(b.creator) : own; };
  if (BuffInfo* held = FindBuff(buffInfo.buffData->id)) {
    if (held->curStack < held->buffData->maxStack) {
      held->curStack = buffInfo.curStack;
      // A negative count would turn into a huge size in the cast, so -1 becomes 0. The upper bound
      // means stackCreator can be shorter than curStack.
      held->stackCreator.assign(static_cast<std::size_t>(std::clamp(buffInfo.curStack, 0, kMaxStackCreators)),
                                buffInfo.creator);
    }
    if (const auto duration = Duration(*held, contextEntity(*held))) held->durationTimer = *duration;
    return;
  }
  const Entity* context = contextEntity(buffInfo);
  AddNewBuff(std::move(buffInfo), context);
}

// Copies field by field into a spare record, so a field added to BuffInfo needs a line here, or a
// reused record would carry the value of its previous buff.
std::shared_ptr<BuffInfo> BuffHandler::TakeRecord(BuffInfo&& buffInfo) {
  if (spareRecords_.empty()) return std::make_shared<BuffInfo>(std::move(buffInfo));
  std::shared_ptr<BuffInfo> record = std::move(spareRecords_.back());
  spareRecords_.pop_back();
  BuffInfo& r = *record;
  r.buffData = std::move(buffInfo.buffData);
  r.creator = buffInfo.creator;
  r.target = buffInfo.target;
  r.durationTimer = buffInfo.durationTimer;
  r.tickTimer = buffInfo.tickTimer;
  r.curStack = buffInfo.curStack;
  // Copying instead of moving keeps the storage the spare record already has.
  r.stackCreator.assign(buffInfo.stackCreator.begin(), buffInfo.stackCreator.end());
  return record;
}

// Recycles a record only when the caller holds the last reference. One still held by a hook's copy
// or a tick pass is left intact and is freed with its last holder.
void BuffHandler::GiveBackRecord(std::shared_ptr<BuffInfo>&& record) {
  if (!record || record.use_count() != 1) return;
  // Lets go of the definition, so that an idle spare does not keep it alive.
  record->buffData.reset();
  record->stackCreator.clear();
  spareRecords_.push_back(std::move(record));
}

void BuffHandler::AddNewBuff(BuffInfo buffInfo, const Entity* context) {
  std::shared_ptr<BuffInfo> buff = TakeRecord(std::move(buffInfo));
  // Evaluated before OnCreate, so a failure leaves nothing to undo, and what OnCreate changes has
  // no part in this first duration.
  const auto duration = Duration(*buff, context);
  if (!duration) {
    engine::LogWarning("[Buff] {} on {}: the duration does not evaluate, not applied", buff->buffData->id,
                       gameObject().Path());
    GiveBackRecord(std::move(buff));
    return;
  }
  buff->durationTimer = *duration;
  // OnCreate runs before the buff is in the list.
  creating_.push_back(buff->buffData->id);
  {
    // Pops on an exception too; a leftover id would block that buff from being added again. Nested
    // creations end in reverse order, so the last entry is the right one.
    struct Creating {
      std::vector<std::string_view>& list;
      ~Creating() { list.pop_back(); }
    } creating{creating_};
    RunModules(BuffHook::OnCreate, *buff, nullptr);
  }
  // Room for the stacks to come (records are reused, storage kept), so that a stack added
  // later allocates nothing; a buff of very many stacks grows past the first few.
  buff->stackCreator.reserve(static_cast<std::size_t>(std::clamp(buff->buffData->maxStack, 1, kStackCreatorsAtOnce)));
  buff->stackCreator.push_back(buff->creator);
  buffList.push_back(std::move(buff));
  InsertionSort(buffList);
}

// Does one removal step. Under Clear the record goes whatever its stacks; under Reduce 3 stacks
// become 2 with a renewed timer, and only a call at the last stack takes the record out. OnRemove
// runs in each case while the buff is still in the list.
void BuffHandler::RemoveBuff(const BuffInfo* buffInfo) {
  auto it = Held(buffInfo);
  if (it == buffList.end()) return;
  // Held here, so the record outlives its removal from the list while OnRemove runs.
  std::shared_ptr<BuffInfo> buff = *it;
  // An OnRemove module that removes its own buff would otherwise recurse without end.
  if (std::find(removing_.begin(), removing_.end(), buff.get()) != removing_.end()) {
    engine::LogWarning("[Buff] {} on {} removed while its OnRemove runs: ignored",
                       buff->buffData ? buff->buffData->id : std::string(), gameObject().Path());
    return;
  }
  removing_.push_back(buff.get());
  struct Removing {
    std::vector<const BuffInfo*>& list;
    ~Removing() { list.pop_back(); }
  } removing{removing_};
  auto takeOut = [this, &buff] {
    // Searched again because OnRemove may have changed the list, which makes the iterator found
    // above unusable.
    if (auto at = Held(buff.get()); at != buffList.end()) buffList.erase(at);
  };
  if (!buff->buffData || buff->buffData->buffRemoveStackUpdate == BuffRemoveStackUpdateEnum::Clear) {
    RunModules(BuffHook::OnRemove, *buff, nullptr);
    takeOut();
    GiveBackRecord(std::move(buff));
    return;
  }
  if (buff->curStack > 1) {
    --buff->curStack;
    // The list may run out before the stacks do, since SetBuff caps its length.
    if (!buff->stackCreator.empty()) buff->stackCreator.pop_back();
    RunModules(BuffHook::OnRemove, *buff, nullptr);
    // If this fails, a timer that had run out stays at or below 0, and the next tick takes another
    // stack.
    if (const auto duration = Duration(*buff, EntityOf(buff->creator))) buff->durationTimer = *duration;
    return;
  }
  // Modules see 0 for the last stack and 1 or more for an earlier one.
  buff->curStack = 0;
  RunModules(BuffHook::OnRemove, *buff, nullptr);
  takeOut();
  GiveBackRecord(std::move(buff));
}

// Walks a copy, since modules may add or remove buffs. One removed midway still gets its hook,
// because the copy keeps its record from being recycled; one added midway does not.
void BuffHandler::RunHook(BuffHook hook, DamageInfo* damageInfo) {
  LentList<std::shared_ptr<BuffInfo>> copy(spareLists_);
  copy->assign(buffList.begin(), buffList.end());
  for (const auto& buff : *copy) RunModules(hook, *buff, damageInfo);
}

// Drops the held buffs without running OnRemove, then adds the spawn buffs with this object as
// both creator and target. A pass still waiting on a dropped record ends in LateUpdate, where Held
// no longer finds it.
void BuffHandler::ResetForInitialize() {
  for (auto& buff : buffList) GiveBackRecord(std::move(buff));
  buffList.clear();
  const engine::Handle<engine::GameObject> self = gameObject().handle();
  for (const std::string& id : spawnBuffList) {
    auto data = BuffManager::GetBuffData(id);
    if (!data) {
      engine::LogWarning("[Buff] spawn buff {} of {} is not defined", id, gameObject().Path());
      continue;
    }
    AddBuff(BuffInfo(std::move(data), self, self));
  }
}

void BuffHandler::Awake() {
  spareLists_.reserve(kNestedHooksAtOnce);
  spareLists_.emplace_back().reserve(kBuffsAtOnce);
}

// Starts a pass only once the timer falls below 0, and the overshoot is not carried over. With an
// updateTick of 0.5 and steps of 0.125 the fourth step reaches 0 and the fifth starts the pass,
// 0.625 s after the last.
void BuffHandler::FixedUpdate() {
  if (!IsMine()) return;
  updateTimer -= world().time().fixedDeltaTime;
  if (updateTimer >= 0) return;
  updateTimer = updateTick;
  StartTickPass();
}

// The first buff is due one kTickStep from now and each later one at least a step after that, so
// passes over a long list can overlap.
void BuffHandler::StartTickPass() {
  if (buffList.empty()) return;
  passes_.push_back({buffList.front(), world().time().time + kTickStep});
}

void BuffHandler::LateUpdate() {
  if (passes_.empty()) return;
  // The slack of a routine's wait: a step that lands on the due time by rounding still counts.
  const double now = world().time().time + 1e-6;
  for (std::size_t i = 0; i < passes_.size();) {
    TickPass& pass = passes_[i];
    if (now < pass.due) {
      ++i;
      continue;
    }
    // The buff that was due has left the list, and with it the pass's place, so the pass ends
    // here.
    const auto it = Held(pass.next.get());
    if (it == buffList.end()) {
      passes_.erase(passes_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const std::shared_ptr<BuffInfo> current = std::move(pass.next);
    // Chosen before the tick, as the current buff may remove itself. The pointer also keeps that
    // record from being reused for another buff meanwhile.
    pass.next = std::next(it) != buffList.end() ? *std::next(it) : nullptr;
    pass.due = world().time().time + kTickStep;
    try {
      // The reference pass must not be used after this call: a module may clear passes_ through
      // OnDisable. Hence the index and the size checks below.
      TickBuff(current);
    } catch (...) {
      // A tick that throws ends its own pass; the buffs after it wait for a later one.
      if (i < passes_.size()) passes_.erase(passes_.begin() + static_cast<std::ptrdiff_t>(i));
      throw;
    }
    // A tick may have deactivated the object, which ends every pass.
    if (i < passes_.size() && !passes_[i].next)
      passes_.erase(passes_.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

// Only the passes end. The buffs and their timers stay, and ticking resumes with the next pass.
void BuffHandler::OnDisable() { passes_.clear(); }

void BuffHandler::TickBuff(const std::shared_ptr<BuffInfo>& buff) {
  // Stays valid even if OnTick removes the buff, because the caller's pointer keeps GiveBackRecord
  // from clearing the record.
  const BuffData& data = *buff->buffData;
  if (!data.OnTick.empty() && data.tickTime > 0) {
    // A tickTimer of 0 fires on the first visit. With tickTime 1 and updateTick 0.5, the next two
    // visits count down to 0 and the one after fires again.
    if (buff->tickTimer <= 0) {
      RunModules(BuffHook::OnTick, *buff, nullptr);
      buff->tickTimer = data.tickTime;
    } else {
      buff->tickTimer -= updateTick;
    }
  }
  if (data.isForever) return;
  // An OnTick module may have removed the buff already.
  if (Held(buff.get()) == buffList.end()) return;
  // The timer is tested before it is lowered: 1 s at an updateTick of 0.5 reaches 0 on the second
  // visit, and the third removes the buff.
  if (buff->durationTimer <= 0) RemoveBuff(buff.get());
  else buff->durationTimer -= updateTick;
}

// Acts on the handler of the named target, not on this one, and only where that target's entity is
// owned. An unknown creator, target or buff id is logged and dropped.
void BuffHandler::SyncAddBuff(std::string buffId, std::string creatorId, std::string targetId) {
  const engine::GameObject* creator = Named("SyncAddBuff", creatorId, "creator");
  engine::GameObject* target = Named("SyncAddBuff", targetId, "target");
  if (!creator || !target) return;
  const Entity* entity = target->TryGet<Entity>();
  auto* buffs = target->TryGet<BuffHandler>();
  if (!entity || !entity->IsMine() || !buffs) return;
  auto data = BuffManager::GetBuffData(buffId);
  if (!data) {
    engine::LogInfo("[Buff] no buff {}: not added to {}", Shown(buffId), target->Path());
    return;
  }
  buffs->AddBuff(BuffInfo(std::move(data), creator->handle(), target->handle()));
}

void BuffHandler::SyncRemoveBuff(std::string buffId, std::string targetId) {
  engine::GameObject* target = Named("SyncRemoveBuff", targetId, "target");
  if (!target) return;
  const Entity* entity = target->TryGet<Entity>();
  auto* buffs = target->TryGet<BuffHandler>();
  if (!entity || !entity->IsMine() || !buffs) return;
  // One removal step only, so a Reduce buff may lose just a stack; a buff that is not held is
  // ignored.
  buffs->RemoveBuff(buffs->FindBuff(buffId));
}

void BuffHandler::SyncRemoveAllBuff(std::string targetId) {
  engine::GameObject* target = Named("SyncRemoveAllBuff", targetId, "target");
  if (!target) return;
  const Entity* entity = target->TryGet<Entity>();
  auto* buffs = target->TryGet<BuffHandler>();
  if (!entity || !entity->IsMine() || !buffs) return;
  // Copied because RemoveBuff erases from the list being walked. Each buff gets a single step, so
  // a Reduce buff with 3 stacks stays with 2.
  const std::vector<std::shared_ptr<BuffInfo>> copy = buffs->buffList;
  for (const auto& b : copy) buffs->RemoveBuff(b.get());
}

}  // namespace game
