/*
 * Keeps a game object's skills with their stacks and timers, and casts them by slot. Start builds
 * the list from the authored ids; after that the fixed step recharges stacks while the frame
 * update polls input, or tries the slots in turn for computer-controlled casters, and calls
 * CastSkillModel. Two kinds of lock hold casts back: the handler's continuousTimer blocks all
 * slots, and each info's own blocks that skill. Modules run during a cast may add infos to the
 * list, so code around them works by index.
 */
#include "game/skills/skill_model_handler.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/skills/cast_context.h"
#include "game/combat/entity_command.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/player_input_control.h"
#include "game/skills/skill_cast.h"
#include "game/skills/skill_manager.h"
#include "game/skills/time_line_model.h"

namespace game {

// Two infos are the same when their records share an id, whatever their stacks or timers. An info
// without a record equals nothing, not even itself.
bool SkillModelHandler::SkillModelInfoComparer::operator()(const SkillModelInfo& a, const SkillModelInfo& b) const {
  return a.skillModelData && b.skillModelData && a.skillModelData->id == b.skillModelData->id;
}

std::size_t SkillModelHandler::SkillModelInfoComparer::operator()(const SkillModelInfo& info) const {
  return std::hash<std::string>{}(info.skillModelData ? info.skillModelData->id : std::string());
}

void SkillModelHandler::Register(engine::reflect::Registry& registry) {
  if (registry.Get<SkillModelHandler>()) return;
  registry.Component<SkillModelHandler>("SkillModelHandler", "game.SkillModelHandler")
      .Field("castTimer", &SkillModelHandler::castTimer)
      .Field("skillList", &SkillModelHandler::skillList)
      .Field("continuousTimer", &SkillModelHandler::continuousTimer)
      .Field("updateTimer", &SkillModelHandler::updateTimer);
}

// The cached handle saves a component lookup on each call. It is looked up again once the entity
// is gone or waiting to be destroyed.
const Entity* SkillModelHandler::Caster() const {
  if (const Entity* e = caster_.Get(); e && !e->isDestroyPending()) return e;
  const Entity* e = gameObject().TryGet<Entity>();
  caster_ = e ? e->HandleAs<Entity>() : engine::Handle<Entity>();
  return e;
}

const EntityStats* SkillModelHandler::Stats() const {
  const Entity* entity = Caster();
  return entity ? &entity->groupStats.entityStats : nullptr;
}

bool SkillModelHandler::IsPlayer() const {
  const Entity* entity = Caster();
  return entity && entity->IsPlayerCharacter();
}

// Ids without a record are skipped. A skill with a recharge starts empty with a full timer, so it
// must recharge once before its first cast; one without keeps the stacks it was created with.
void SkillModelHandler::Start() {
  for (const auto& id : skillList)
    if (auto skill = SkillManager::GetSkillModelData(id)) skillModelInfos.emplace_back(skill, gameObject().handle());
  for (SkillModelInfo& info : skillModelInfos) {
    info.cooldownTimer = info.skillModelData->cooldown;
    if (info.skillModelData->cooldown > 0) info.curStack = 0;
  }
}

// Estimates how many timelines this caster can have playing together. With a longest timeline of 3
// s and a shortest lock of 0.5 s the answer is 6; with no lock at all, it is one per skill that
// has a timeline.
std::size_t SkillModelHandler::TimeLinesAtOnce() const {
  std::size_t timed = 0;
  double longest = 0, shortestLock = 0;
  for (const auto& id : skillList) {
    const auto skill = SkillManager::GetSkillModelData(id);
    if (!skill || !skill->timeLine || skill->skillModelType == SkillModelType::None) continue;
    ++timed;
    longest = std::max(longest, skill->timeLine->duration);
    if (skill->continuous > 0 && (shortestLock == 0 || skill->continuous < shortestLock)) shortestLock = skill->continuous;
  }
  if (timed == 0) return 0;
  if (shortestLock == 0) return timed;
  // The small subtraction keeps a quotient that rounding left just above a whole number from being
  // raised to the next one.
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(longest / shortestLock - 1e-6)));
}

void SkillModelHandler::OnEnable() {
  // The crowd of computer-controlled casters is what a fight's timelines scale with; a
  // client's own character takes its few from the pool as it goes.
  if (ActsHere(gameObject()) && !IsPlayer())
    reservedTimeLines_ = NetworkManager::ReservePool(TimeLineModel::kTemplatePath, TimeLinesAtOnce());
}

// Returns exactly what OnEnable reserved; zeroing the count keeps the same reservation from being
// released twice.
void SkillModelHandler::OnDisable() {
  NetworkManager::ReleasePool(TimeLineModel::kTemplatePath, reservedTimeLines_);
  reservedTimeLines_ = 0;
}

void SkillModelHandler::Update() {
  if (!ActsHere(gameObject())) return;
  Poll(world().time().deltaTime);
}

void SkillModelHandler::FixedUpdate() {
  if (!ActsHere(gameObject())) return;
  Recharge(world().time().fixedDeltaTime);
}

// Faster recharge calls for more frequent polling, so the largest bonus sets the pace: an
// attackSpeed of 200 with no reductions gives m = 100 and halves the interval. The early return
// leaves only cases where m is above zero, so the divisor stays above 1.
float SkillModelHandler::PollInterval(const EntityStats* s) {
  if (!s) return kPollInterval;
  if (s->attackSpeed <= 100 && s->secondaryCooldownReduction <= 0 && s->utilityCooldownReduction <= 0 &&
      s->specialCooldownReduction <= 0)
    return kPollInterval;
  const float m = std::max({s->attackSpeed - 100, s->secondaryCooldownReduction, s->utilityCooldownReduction,
                            s->specialCooldownReduction});
  return std::max(kFastestPollInterval, kPollInterval / (m / 100 + 1));
}

// Timer seconds that pass per real second. attackSpeed is a percentage of normal speed, while the
// reductions add to 100 percent: a reduction of 50 gives 1.5, so a 6 s recharge takes 4 s.
float SkillModelHandler::RechargeRate(SkillModelType slot, const EntityStats* s) {
  switch (slot) {
    case SkillModelType::Primary: return s ? s->attackSpeed / 100 : 1.0f;
    case SkillModelType::Secondary: return s ? 1 + s->secondaryCooldownReduction / 100 : 1.0f;
    case SkillModelType::Utility: return s ? 1 + s->utilityCooldownReduction / 100 : 1.0f;
    case SkillModelType::Special: return s ? 1 + s->specialCooldownReduction / 100 : 1.0f;
    case SkillModelType::ReloadAmmo: return 1.0f;
    case SkillModelType::None: break;
  }
  return 0.0f;
}

// A fraction counts as a further stack from about a tenth upwards: 1.5 gives 2, 1.05 gives 1. The
// value is clamped before the cast because converting an out-of-range float to int is undefined;
// infinity and NaN give 0.
int SkillModelHandler::MaxStackOf(float stackStat) {
  const float v = std::floor(stackStat + 0.9f);
  return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0f, 1.0e6f)) : 0;
}

void SkillModelHandler::Poll(float dt) {
  const EntityStats* stats = Stats();
  // Leaves castTimer where it stands, so the wait resumes when the block ends.
  if (stats && stats->noSkill > 0) return;
  if (castTimer > 0) {
    castTimer -= dt;
    return;
  }
  if (IsPlayer()) {
    castTimer = kPlayerPollInterval;
    PlayerInputControl* input = InputControlManager::GetInputControls();
    if (!input) return;
    const auto held = [input](PlayerAction a) { return input->action(a).IsPressed(); };
    // noFire holds back only the primary slot and reloading; the other slots stay available.
    if (!(stats && stats->noFire > 0)) {
      if (held(PlayerAction::SkillPrimary)) CastSkillModel(SkillModelType::Primary);
      if (held(PlayerAction::SkillReloadAmmo)) CastSkillModel(SkillModelType::ReloadAmmo);
    }
    if (held(PlayerAction::SkillSecondary)) CastSkillModel(SkillModelType::Secondary);
    if (held(PlayerAction::SkillUtility)) CastSkillModel(SkillModelType::Utility);
    if (held(PlayerAction::SkillSpecial)) CastSkillModel(SkillModelType::Special);
    return;
  }
  castTimer = PollInterval(stats);
  for (SkillModelType slot : {SkillModelType::Primary, SkillModelType::Secondary, SkillModelType::Utility,
                              SkillModelType::Special})
    CastSkillModel(slot);
}

void SkillModelHandler::Recharge(float dt) {
  const EntityStats* stats = Stats();
  for (SkillModelInfo& info : skillModelInfos) {
    const SkillModelType slot = info.skillModelData->skillModelType;
    if (stats) {
      if (slot == SkillModelType::Secondary) info.maxStack = MaxStackOf(stats->stackSecondary);
      if (slot == SkillModelType::Utility) info.maxStack = MaxStackOf(stats->stackUtility);
      if (slot == SkillModelType::Special) info.maxStack = MaxStackOf(stats->stackSpecial);
    }
    // Lowers the stacks at once when a stat drop has reduced the maximum.
    info.curStack = std::min(info.curStack, info.maxStack);
    // At most one stack is gained per step, and the timer restarts from the full cooldown without
    // carrying over the overshoot. At full stacks it stands still, so the next recharge begins
    // only after a stack is spent.
    if (info.cooldownTimer < 0 && info.curStack < info.maxStack) {
      ++info.curStack;
      info.cooldownTimer = info.skillModelData->cooldown;
    }
    if (info.curStack < info.maxStack) info.cooldownTimer -= dt * RechargeRate(slot, stats);
    if (info.continuousTimer > 0) info.continuousTimer -= dt;
  }
  if (continuousTimer > 0) continuousTimer -= dt;
  updateTimer -= dt;
  if (updateTimer < 0) {
    ExcludeRepeatSkillModelInfo();
    updateTimer = kExcludeInterval;
  }
}

// Casts every ready skill of the slot. The handler's lock is checked only on entry, so two skills
// sharing a slot can both go off in one call even though the first sets the lock.
void SkillModelHandler::CastSkillModel(SkillModelType castSkillType) {
  if (continuousTimer > 0) return;
  const bool player = IsPlayer();
  // By index: the modules may fire skills that add infos to this list.
  for (std::size_t i = 0; i < skillModelInfos.size(); ++i) {
    // Copied out of the list, since the modules may move its elements while this skill is still
    // needed.
    const auto skill = skillModelInfos[i].skillModelData;
    if (!skill || skill->skillModelType != castSkillType || skillModelInfos[i].curStack <= 0 ||
        skillModelInfos[i].continuousTimer > 0)
      continue;
    CastContext lent;
    TimeLineModel& context = lent.get();
    context.creator = skillModelInfos[i].creator;
    context.skillModelData = skill;
    context.skillCastType = castSkillType;
    // Only a computer-controlled caster gets its current threat as target here; a player's cast
    // adds none.
    if (!player)
      if (auto foe = EntityCommand::GetEntityThreat(gameObject().handle()); foe.Get()) context.target.push_back(foe);
    if (!TestSkillConditions(*skill, context)) continue;
    RunSkillModules(*skill, context);
    StartSkillTimeLine(context);
    // The list may have changed while the modules ran, so the index is checked before the info is
    // touched again.
    if (i >= skillModelInfos.size()) return;
    SkillModelInfo& info = skillModelInfos[i];
    --info.curStack;
    info.continuousTimer = skill->continuous;
    continuousTimer = skill->continuous;
    if (castSkillType == SkillModelType::Primary) continue;
    // A charged skill ends the whole pass here: the OnSkill hook is not run and later skills of
    // the slot are not tried.
    if (std::find(skill->tags.begin(), skill->tags.end(), kChargedTag) != skill->tags.end()) return;
    if (auto* buffs = gameObject().TryGet<BuffHandler>()) buffs->RunHook(BuffHook::OnSkill, nullptr);
  }
}

// Zeroes the timers but grants no stack itself. Recharge needs a timer below zero, so for a slot
// that recharges, one fixed step takes it under and the following one adds the stack, if there is
// room.
void SkillModelHandler::CancelSkillCast(SkillModelType castSkillType) {
  if (castSkillType == SkillModelType::None) return;
  bool any = false;
  for (SkillModelInfo& info : skillModelInfos)
    if (info.skillModelData->skillModelType == castSkillType) {
      info.cooldownTimer = 0;
      info.continuousTimer = 0;
      any = true;
    }
  if (any) continuousTimer = 0;
}

// The pointer is into the list and lasts only until infos are added or removed.
SkillModelInfo* SkillModelHandler::FindSkillModel(std::string_view SkillDatasID) {
  for (SkillModelInfo& info : skillModelInfos)
    if (info.skillModelData->id == SkillDatasID) return &info;
  return nullptr;
}

SkillModelInfo* SkillModelHandler::FindSkillModel(SkillModelType skillModelType) {
  for (SkillModelInfo& info : skillModelInfos)
    if (info.skillModelData->skillModelType == skillModelType) return &info;
  return nullptr;
}

void SkillModelHandler::ExcludeRepeatSkillModelInfo() {
  // In place, the first info of each skill kept in its order: the list is a handful of skills,
  // and every handler does this every few seconds of a fight.
  const SkillModelInfoComparer same;
  // Everything before `kept` is already free of repeats. For ids A, B, A, C the second A is
  // skipped and C moves from index 3 to 2; the first A keeps its stacks and timers, and those of
  // the second are lost.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < skillModelInfos.size(); ++i) {
    const auto first = skillModelInfos.begin() + static_cast<std::ptrdiff_t>(kept);
    if (std::any_of(skillModelInfos.begin(), first, [&](const SkillModelInfo& k) { return same(k, skillModelInfos[i]); }))
      continue;
    if (kept != i) skillModelInfos[kept] = std::move(skillModelInfos[i]);
    ++kept;
  }
  skillModelInfos.erase(skillModelInfos.begin() + static_cast<std::ptrdiff_t>(kept), skillModelInfos.end());
}

// Any slot other than Secondary is read as Utility. The result is empty when no skill fills the
// slot, which differs from a skill with zero stacks.
std::optional<SkillHandlerStacks::Stack> SkillModelHandler::GetSkillStack(SkillStackSlot slot) const {
  const SkillModelType type = slot == SkillStackSlot::Secondary ? SkillModelType::Secondary : SkillModelType::Utility;
  for (const SkillModelInfo& info : skillModelInfos)
    if (info.skillModelData->skillModelType == type) return Stack{info.curStack, info.maxStack};
  return std::nullopt;
}

}  // namespace game
