/*
 * Fills the damage records a cast carries and sends out heals. SetDamageInfoSkill::Act picks whose
 * record to make and GetUIDamageInfo builds it; the result is stored in the context, so no damage
 * is dealt at this point. SetRecoveryInfoSkill::Act stores nothing there and hands each heal to
 * RecoveryManager straight away. Ratios and heal amounts are text expressions, and one that does
 * not evaluate counts as 0.
 */
#include "game/skills/damage_record_kinds.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/reflect/registry.h"
#include "game/combat/entity.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/placeholder_type.h"
#include "game/combat/recovery_info.h"
#include "game/combat/recovery_manager.h"

namespace game {

void SetDamageInfoSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("damageCreateType", &Settings::damageCreateType)
      .Field("damageCause", &Settings::damageCause)
      .Field("damageStatsType", &Settings::damageStatsType)
      .Field("damageRatio", &Settings::damageRatio)
      .Field("procCoefficient", &Settings::procCoefficient)
      .Field("damage", &Settings::damage)
      .Field("criticalRate", &Settings::criticalRate)
      .Field("criticalDamage", &Settings::criticalDamage);
}

std::optional<DamageInfo> SetDamageInfoSkill::GetUIDamageInfo(const Settings& s, const engine::GameObject* creator) {
  if (!creator) return std::nullopt;
  const Entity* entity = creator->TryGet<Entity>();
  // Only a `Creator` record reads stats, so a `Custom` one may come from an object without an
  // Entity; its ratio is then evaluated against a null entity.
  if (s.damageCreateType == DamageCreateType::Creator && !entity) {
    engine::LogWarning("[Skill] {} has no entity stats to build a damage record from: skipped", creator->Path());
    return std::nullopt;
  }
  DamageInfo r(creator->handle(), {});
  r.damageCause = s.damageCause;
  r.position = creator->Position();
  r.procCoefficient = s.procCoefficient;
  const PlaceholderType source(entity);
  const float ratio = PlaceholderManager::Expression(s.damageRatio, &source).value_or(0);
  if (s.damageCreateType == DamageCreateType::Creator) {
    const EntityStats& stats = entity->groupStats.entityStats;
    // An attack of 40 with a `damageRatio` of "1.5" gives 60. The entity cannot be null here,
    // because the check at the top has already returned for that case.
    r.damage = stats.attack * ratio;
    r.criticalRate = stats.criticalRate;
    r.criticalDamage = stats.criticalDamage;
  } else {
    r.damage = s.damage * ratio;
    r.criticalRate = s.criticalRate;
    r.criticalDamage = s.criticalDamage;
  }
  return r;
}

void SetDamageInfoSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  switch (s.damageStatsType) {
    case DamageStatsType::Creator:
      // A caster that is gone yields no record, and that result replaces an earlier one.
      context.damageInfo = GetUIDamageInfo(s, context.creator.Get());
      break;
    case DamageStatsType::Track:
      // An empty list leaves the earlier record in place, whereas a first target that is gone
      // replaces it with none; later targets are not tried.
      if (!targets.empty()) context.damageInfo = GetUIDamageInfo(s, targets.front().Get());
      break;
    case DamageStatsType::BuffStack: {
      if (!context.buffInfo) {
        engine::LogWarning("[Skill] a stacked damage record needs the buff that fired the skill: none here, skipped");
        return;
      }
      // Stacks per creator, in the order of each creator's first stack.
      std::vector<std::pair<engine::Handle<engine::GameObject>, int>> counts;
      for (const auto& c : context.buffInfo->stackCreator) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
        if (it == counts.end()) counts.emplace_back(c, 1);
        else ++it->second;
      }
      // Cleared only after the buff check, so a cast without a buff keeps the list it had.
      context.buffDamageInfos.clear();
      for (const auto& [creator, count] : counts) {
        auto r = GetUIDamageInfo(s, creator.Get());
        if (!r) continue;
        // Stacks from A, B, A with a damage of 10 per record give A one record of 20 and B one of
        // 10; the critical values are not multiplied.
        r->damage *= static_cast<float>(count);
        r->hasDamageInfo = false;
        context.buffDamageInfos.push_back(*r);
      }
      break;
    }
  }
}

void SetRecoveryInfoSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("hasRecoveryInfo", &Settings::hasRecoveryInfo)
      .Field("hpRecovery", &Settings::hpRecovery)
      .Field("shieldRecovery", &Settings::shieldRecovery)
      .Field("tempHpRecovery", &Settings::tempHpRecovery);
}

void SetRecoveryInfoSkill::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  // Points into the context, so `buffInfo` must stay in place until the loop ends.
  const BuffInfo* buff = context.buffInfo ? &*context.buffInfo : nullptr;
  for (const auto& t : targets) {
    const engine::GameObject* target = t.Get();
    if (!target) continue;
    const PlaceholderType at(target->TryGet<Entity>(), buff);
    RecoveryInfo r(context.creator, t);
    r.position = target->Position() + engine::Vec3{0, 0.5f, 0};
    r.hpRecovery = PlaceholderManager::Expression(s.hpRecovery, &at).value_or(0);
    r.shieldRecovery = PlaceholderManager::Expression(s.shieldRecovery, &at).value_or(0);
    r.tempHpRecovery = PlaceholderManager::Expression(s.tempHpRecovery, &at).value_or(0);
    r.hasRecoveryInfo = s.hasRecoveryInfo;
    // Sent for each target that still exists, even when all three amounts come to 0.
    RecoveryManager::OnRecovery(r);
  }
}

void RegisterDamageRecordKindEnums(engine::reflect::Registry& registry) {
  using C = SetDamageInfoSkill::DamageCreateType;
  using T = SetDamageInfoSkill::DamageStatsType;
  // A type that is already registered is left as it is, so this function can run more than once on
  // the same registry.
  if (!registry.Get<C>())
    registry.Enum<C>("DamageCreateType", {{"Custom", C::Custom}, {"Creator", C::Creator}}, "game.DamageCreateType");
  if (!registry.Get<T>())
    registry.Enum<T>("DamageStatsType", {{"Creator", T::Creator}, {"BuffStack", T::BuffStack}, {"Track", T::Track}},
                     "game.DamageStatsType");
  if (!registry.Get<DamageCause>())
    registry.Enum<DamageCause>(
        "DamageCause", {{"None", DamageCause::None}, {"Entity", DamageCause::Entity}, {"Magic", DamageCause::Magic}},
        "game.DamageCause");
}

}  // namespace game
