/*
 * Carries out the skill actions that change entities: damage, buffs, stat modifiers and casting a
 * further skill. Damage is worked out per target on a copy of a recorded hit and handed to
 * DamageManager. Buff and stat changes are directed at the client that owns the target, with
 * objects named by identity strings in the calls. Since a synced timeline plays on every client,
 * the stat and cast actions first check that this client is the one to act, so that the change is
 * made once.
 */
#include "game/skills/entity_effect_kinds.h"

#include <algorithm>
#include <sstream>

#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "game/combat/acts_here.h"
#include "game/combat/buff_data.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/damage_manager.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/placeholder_type.h"
#include "game/combat/sending_view.h"
#include "game/skills/owner_call.h"
#include "game/skills/skill_manager.h"

namespace game {

namespace {

constexpr engine::Vec3 kAbove{0, 0.5f, 0};

const Entity* EntityOf(const engine::GameObject* object) { return object ? object->TryGet<Entity>() : nullptr; }

// Without a DamageManager instance the hit is dropped.
void Route(const DamageInfo& info, bool isQueue) {
  if (DamageManager* manager = DamageManager::instance()) manager->OnDamage(info, isQueue);
}

// The buff's stacked hits on one target: one hit per recorded stack, then one number with
// their total in the buff's colour.
void DealStacks(const TimeLineModel& context, engine::GameObject& target, bool isQueue) {
  // The caller must have checked that buffInfo is set. The smaller count wins, so 5 stacks with 3
  // recorded hits deal 3. A negative curStack is raised to 0 before the cast, which would
  // otherwise turn it into a huge unsigned number.
  const std::size_t stacks = std::min(context.buffDamageInfos.size(),
                                      static_cast<std::size_t>(std::max(context.buffInfo->curStack, 0)));
  float sum = 0;
  bool crit = false;
  for (std::size_t k = 0; k < stacks; ++k) {
    // A copy, so the buff's record stays as it was for the next target.
    DamageInfo hit = context.buffDamageInfos[k];
    hit.target = target.handle();
    hit.position = target.Position() + kAbove;
    // Must be set before OperationalDamage works the hit out; the total and the crit flag are read
    // after that call.
    if (HasCause(hit.damageCause, DamageCause::Magic)) hit.criticalRate = 0;
    DamageManager::OperationalDamage(hit);
    sum += hit.damage;
    crit = crit || hit.IsCrit();
    Route(hit, isQueue);
  }
  DamageInfo summary(context.creator, target.handle());
  // Hits of 10, 12 and 8 are shown as 30, marked critical when at least one of them was.
  summary.damage = sum;
  summary.position = target.Position() + kAbove;
  DamageComputeInfo shown;
  shown.isOnDamage = false;
  shown.isCrit = crit;
  if (context.buffInfo->buffData) shown.color = context.buffInfo->buffData->damageColor;
  summary.damageComputeInfo = shown;
  Route(summary, false);
}

std::string FloatText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

void DamageSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("buffStack", &Settings::buffStack); }

void DamageSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // Each mode needs its own record: stacked hits come from the buff, a plain hit from damageInfo.
  // This check is what lets DealStacks and the copy below dereference them.
  if (s.buffStack ? !context.buffInfo : !context.damageInfo) return;
  // Judged by the length of the list, dead handles included.
  const bool isQueue = targets.size() > 1;
  for (const auto& t : targets) {
    engine::GameObject* target = t.Get();
    if (!target) continue;
    if (s.buffStack) {
      DealStacks(context, *target, isQueue);
      continue;
    }
    // Each target starts from a fresh copy, so nothing worked out for one carries over to the
    // next.
    DamageInfo hit = *context.damageInfo;
    hit.creator = context.creator;
    hit.target = t;
    hit.position = target->Position() + kAbove;
    Route(DamageManager::OperationalDamage(hit), isQueue);
  }
}

void BuffSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("skillHandleType", &Settings::skillHandleType).Field("buffs", &Settings::buffs);
}

void BuffSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  const engine::GameObject* caster = context.creator.Get();
  if (s.skillHandleType == SkillHandleType::RemoveAll) engine::LogInfo("删除所有 buff");
  for (const auto& t : targets) {
    engine::GameObject* target = t.Get();
    if (!target) continue;
    const std::string targetId = IdentityOf(*target);
    switch (s.skillHandleType) {
      case SkillHandleType::Add:
        for (const auto& id : s.buffs) {
          // The owner adds the buff directly with its handles. Any other client sends the buff id
          // and both identities instead, with an empty string for a missing caster. A target with
          // neither component is left alone.
          if (ActsHere(*target)) {
            if (auto* buffs = target->TryGet<BuffHandler>())
              buffs->AddBuff(BuffInfo(BuffManager::GetBuffData(id), context.creator, t));
          } else if (auto* view = target->TryGet<engine::net::NetworkView>()) {
            view->RPC("SyncAddBuff", engine::net::CallTarget::All, id, caster ? IdentityOf(*caster) : std::string(),
                      targetId);
          }
        }
        break;
      case SkillHandleType::Remove:
        for (const auto& id : s.buffs) CallOnOwner(*target, "SyncRemoveBuff", &BuffHandler::SyncRemoveBuff, id, targetId);
        break;
      case SkillHandleType::RemoveTag: {
        // Each held buff that carries one of the listed tags, by its id.
        const auto* buffs = target->TryGet<BuffHandler>();
        if (!buffs) break;
        // The ids are gathered first and removed after the walk, because a removal carried out at
        // once on this client could change buffList while the loop is reading it.
        std::vector<std::string> ids;
        for (const auto& held : buffs->buffList) {
          if (!held->buffData) continue;
          const auto& tags = held->buffData->tags;
          const bool tagged = std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
            return std::find(s.buffs.begin(), s.buffs.end(), tag) != s.buffs.end();
          });
          // Several held buffs with the same id lead to a single removal call.
          if (tagged && std::find(ids.begin(), ids.end(), held->buffData->id) == ids.end()) ids.push_back(held->buffData->id);
        }
        for (const auto& id : ids) CallOnOwner(*target, "SyncRemoveBuff", &BuffHandler::SyncRemoveBuff, id, targetId);
        break;
      }
      case SkillHandleType::RemoveAll:
        CallOnOwner(*target, "SyncRemoveAllBuff", &BuffHandler::SyncRemoveAllBuff, targetId);
        break;
    }
  }
}

void ModifiedStatsSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("statsDuration", &Settings::statsDuration).Field("modifiedStats", &Settings::modifiedStats);
}

void ModifiedStatsSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // Every client plays a synced timeline, but only the one that runs it sends: a second copy
  // would be resolved against that client's stale view of the target.
  const engine::GameObject* timeline = context.objectHandle().Get();
  // The instant form has no timeline object and goes on without this check.
  if (timeline && !ActsHere(*timeline)) return;
  if (s.modifiedStats.empty()) return;
  const ModifiedStats& entry = s.modifiedStats.front();
  engine::net::ValueMap values;
  // Only fields that differ from 0 are sent, keyed by name; an entry with nothing but an attack
  // bonus makes a map of one value.
  for (const auto& field : kStatsFields)
    if (const float v = entry.entityStats.*field.member; v != 0) values.emplace(std::string(field.name), v);
  const BuffInfo* buff = context.buffInfo ? &*context.buffInfo : nullptr;
  std::string duration = s.statsDuration;
  // The instant form (no timeline object) evaluates the duration against the caster at once.
  if (!timeline) {
    const PlaceholderType caster(EntityOf(context.creator.Get()), buff);
    // A duration that yields no value is sent as "0".
    duration = FloatText(PlaceholderManager::Expression(s.statsDuration, &caster).value_or(0));
  }
  for (const auto& t : targets) {
    engine::GameObject* target = t.Get();
    if (!target) continue;
    // The expression's placeholders are resolved separately for each target, while the duration is
    // one text for all: already a number in the instant form, still the raw setting from a
    // timeline.
    const PlaceholderType at(EntityOf(target), buff);
    CallOnOwner(*target, "SyncCreateModifiedStats", &ModifiedStatsHandler::SyncCreateModifiedStats, IdentityOf(*target),
                entry.key, duration, static_cast<std::int32_t>(entry.statsType),
                PlaceholderManager::ResolvePlaceholders(entry.expression, &at), values);
  }
}

void CastSkillModelSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) { b.Field("skillID", &Settings::skillID); }

void CastSkillModelSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // A synced timeline reaches this clip on every client; the fired skill's modules spawn and
  // heal, so only the caster's own client fires it.
  const engine::GameObject* caster = context.creator.Get();
  // Without a living caster there is no owner to decide who fires, so nothing is cast.
  if (!caster || !ActsHere(*caster)) return;
  const auto skill = SkillManager::GetSkillModelData(s.skillID);
  if (!skill) return;
  // The new skill gets a fresh record naming only the caster, not the hit in this context. It is a
  // local passed by address, so the pointer is valid only until Apply returns.
  DamageInfo hit(context.creator, {});
  skill->Apply(targets, nullptr, &hit);
}

void RegisterEntityEffectKindEnums(engine::reflect::Registry& registry) {
  using H = BuffSkill::SkillHandleType;
  // Makes a repeated call harmless: the enum is added only when the registry does not have it yet.
  if (!registry.Get<H>())
    registry.Enum<H>("SkillHandleType",
                     {{"Add", H::Add}, {"Remove", H::Remove}, {"RemoveTag", H::RemoveTag}, {"RemoveAll", H::RemoveAll}},
                     "game.SkillHandleType");
}

}  // namespace game
