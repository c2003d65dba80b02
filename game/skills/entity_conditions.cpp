/*
 * Decides from the state of entities whether a skill may go on. Conditions come in two shapes:
 * some supply Pass for a single target and leave the walk over the list to their base template,
 * others walk the list themselves in ClipTest for timeline clips and Test for skill modules. The
 * two entry points can answer differently for the same targets, most visibly for an empty list.
 * Testing is not free of side effects: the ammo tests can start a reload, the ammo clip changes
 * the magazine, and each chance test draws from the world's random generator.
 */
#include "game/skills/entity_conditions.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/buff_handler.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/player_move_controller.h"
#include "game/combat/player_rotate_gun.h"
#include "game/run/coeff_manager.h"

namespace game {

// Placeholders in the text are filled from the target's entity and, when the context has one, its
// buff. An empty result means no value came out, which ChanceCondition and
// IsValueGreaterValueCondition both treat as a failed test.
std::optional<float> TargetExpression(std::string_view expression, const TimeLineModel& context,
                                      engine::GameObject* target) {
  const PlaceholderType placeholders(EntityOf(target), context.buffInfo ? &*context.buffInfo : nullptr);
  return PlaceholderManager::Expression(expression, &placeholders);
}

namespace {

/// A target that takes part in the ammo test: a player character with its stats.
Entity* PlayerEntity(engine::GameObject* target) {
  Entity* e = EntityOf(target);
  return e && e->IsPlayerCharacter() ? e : nullptr;
}

void ReloadAmmo(Entity& player) {
  if (auto* gun = player.gameObject().TryGet<PlayerRotateGun>()) gun->WeaponReloadAmmo();
}

// Passes over dead handles and non-players instead of giving up at the front of the list. Test and
// Commit both use it, so with the same targets the player that was checked is the one that pays.
Entity* FirstPlayer(const SkillTargets& targets) {
  for (const auto& t : targets)
    if (Entity* e = PlayerEntity(t.Get())) return e;
  return nullptr;
}

/// The held buff of that id, or null; `handler` tells whether the target can hold buffs.
BuffInfo* HeldBuff(engine::GameObject* target, const std::string& id, bool& handler) {
  auto* buffs = target ? target->TryGet<BuffHandler>() : nullptr;
  handler = buffs != nullptr;
  return buffs ? buffs->FindBuff(id) : nullptr;
}

/// isExist: held with at least `required` stacks; otherwise: not held. A target that cannot
/// hold buffs fails either way.
bool BuffPasses(engine::GameObject* target, const HasBuffCondition::Settings& s, double required, bool log) {
  bool handler = false;
  const BuffInfo* buff = HeldBuff(target, s.buffID, handler);
  // Has to come before the isExist choice: with isExist off, a null buff would otherwise count as
  // "not held" for a target without a BuffHandler.
  if (!handler) return false;
  if (buff && log) engine::LogInfo("{}层数:{}", buff->buffData ? buff->buffData->buffName : s.buffID, buff->curStack);
  // With 3 stacks required, a buff at 2 fails. With isExist off, the stack count plays no part and
  // a held buff fails.
  return s.isExist ? buff && buff->curStack >= required : !buff;
}

/// The clip's buff rule: the first passing target ends the test; failures before it count.
bool BuffClipTest(const HasBuffCondition::Settings& s, const SkillTargets& targets, double required, bool log) {
  bool passed = true;
  for (const auto& t : targets) {
    // Targets that pass then fail give true, as the second is not looked at; fail then pass gives
    // false. An empty list gives true.
    if (BuffPasses(t.Get(), s, required, log)) return passed;
    passed = false;
  }
  return passed;
}

double StatueStacks(const HasBuffCondition::Settings& s) {
  // With minStack 4 and three players this is 4 + 2 * 4 * 0.5 = 8. The double keeps halves:
  // minStack 3 with two players needs 4.5, so 5 whole stacks.
  return s.minStack + (static_cast<double>(CoeffManager::PlayerCount()) - 1) * s.minStack * 0.5;
}

// An object without an entity has attack 0, which brings a threshold scaled by it down to 0 as
// well.
float AttackOf(engine::GameObject* o) {
  const Entity* e = EntityOf(o);
  return e ? e->groupStats.entityStats.attack : 0;
}

}  // namespace

void AmmoCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("hasAmmo", &Settings::hasAmmo).Field("takeAmmo", &Settings::takeAmmo);
}

bool AmmoCondition::ClipTest(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  bool passed = true;
  for (const auto& t : targets) {
    Entity* player = PlayerEntity(t.Get());
    // Non-players neither pass nor fail, so a list without any player passes here, while Test
    // rejects it.
    if (!player) continue;
    // A reference, so that the subtraction and the reset below change the player's own stats.
    float& ammo = player->groupStats.currentStats.ammo;
    if (ammo >= s.hasAmmo) {
      ammo -= s.takeAmmo;
      continue;
    }
    // With hasAmmo 2 and takeAmmo 1, a magazine of 5 drops to 4, while one of 1 is emptied and
    // reloaded. The loop goes on after a failure, so later players are still charged or reloaded.
    ammo = 0;
    ReloadAmmo(*player);
    passed = false;
  }
  return passed;
}

bool AmmoCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  Entity* player = FirstPlayer(targets);
  if (!player) return false;
  if (player->groupStats.currentStats.ammo >= s.hasAmmo) return true;
  // The ammo count is not touched here; a failed test only asks the gun to reload.
  ReloadAmmo(*player);
  return false;
}

// Does not check the amount again, so it relies on Test having passed for the same targets just
// before.
void AmmoCondition::Commit(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  if (Entity* player = FirstPlayer(targets)) player->groupStats.currentStats.ammo -= s.takeAmmo;
}

void ChanceCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("expression", &Settings::expression).Field("isProc", &Settings::isProc);
}

bool ChanceCondition::Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target) {
  // Drawn before the expression is evaluated, so a draw is used up even when there is no chance to
  // compare it with.
  const float roll = engine::World::Current()->random().Range(0.0f, 100.0f);
  std::optional<float> chance = TargetExpression(s.expression, context, target);
  if (!chance) return false;
  // A 40 percent chance on a hit with coefficient 0.5 becomes 20, and a roll of exactly 20 still
  // passes.
  if (s.isProc && context.damageInfo) *chance *= context.damageInfo->procCoefficient;
  return roll <= *chance;
}

void CombatCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("combatTime", &Settings::combatTime);
}

bool CombatCondition::Pass(const Settings& s, TimeLineModel&, engine::GameObject* target) {
  const Entity* e = EntityOf(target);
  return e && e->combatTimer >= s.combatTime;
}

void DamageCauseCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("damageCause", &Settings::damageCause)
      .Field("damageMultiple", &Settings::damageMultiple)
      .Field("damageValue", &Settings::damageValue);
}

bool DamageCauseCondition::ClipTest(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  if (!context.damageInfo) return false;
  const DamageInfo& hit = *context.damageInfo;
  // The hit is the same for all targets, so its cause is matched once, outside the loop.
  const bool matches = HasCause(s.damageCause, hit.damageCause);
  bool passed = true;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (matches) continue;
    // Measured against the caster's attack, where Test uses the first target's: attack 50 and
    // damageMultiple 2 let a hit of 100 pass despite another cause. A multiple of 0 turns this way
    // off.
    if (s.damageMultiple != 0 && hit.damage >= AttackOf(context.creator.Get()) * s.damageMultiple) return passed;
    passed = false;
  }
  return passed;
}

// Stricter than the clip: the cause must match and the hit must also reach each threshold that is
// set. A threshold of 0 is switched off.
bool DamageCauseCondition::Test(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  if (!context.damageInfo || !HasCause(s.damageCause, context.damageInfo->damageCause)) return false;
  engine::GameObject* first = FirstTarget(targets);
  if (!EntityOf(first)) return false;
  const float damage = context.damageInfo->damage;
  if (s.damageMultiple != 0 && damage < AttackOf(first) * s.damageMultiple) return false;
  return !(s.damageValue != 0 && damage < s.damageValue);
}

void HasBuffCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("buffID", &Settings::buffID).Field("isExist", &Settings::isExist).Field("minStack", &Settings::minStack);
}

bool HasBuffCondition::ClipTest(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  return BuffClipTest(s, targets, s.minStack, true);
}

bool HasBuffCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  // An empty list fails here, while the clip's loop lets it pass.
  return !targets.empty() && BuffPasses(FirstTarget(targets), s, s.minStack, false);
}

bool HasStatueBuffCondition::ClipTest(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  return BuffClipTest(s, targets, StatueStacks(s), false);
}

bool HasStatueBuffCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  return !targets.empty() && BuffPasses(FirstTarget(targets), s, StatueStacks(s), false);
}

void HasBuffTagCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("tag", &Settings::tag).Field("minIndex", &Settings::minIndex);
}

bool HasBuffTagCondition::Pass(const Settings& s, TimeLineModel&, engine::GameObject* target) {
  auto* buffs = target ? target->TryGet<BuffHandler>() : nullptr;
  if (!buffs) return false;
  std::int64_t count = 0;
  // Counts tag entries, not stacks: two held buffs with the tag make 2 whatever their curStack,
  // and a tag listed twice in one buff counts twice.
  for (const auto& buff : buffs->buffList)
    if (buff && buff->buffData) count += std::count(buff->buffData->tags.begin(), buff->buffData->tags.end(), s.tag);
  return count >= s.minIndex;
}

void HasBulletTagCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("tag", &Settings::tag).Field("isReverse", &Settings::isReverse);
}

bool HasBulletTagCondition::Pass(const Settings& s, TimeLineModel&, engine::GameObject* target) {
  auto* bullet = target ? target->TryGet<BulletHandler>() : nullptr;
  bool hasTag = false;
  if (bullet && bullet->bulletInfo && bullet->bulletInfo->bulletData) {
    const auto& tags = bullet->bulletInfo->bulletData->tags;
    hasTag = std::find(tags.begin(), tags.end(), s.tag) != tags.end();
  }
  // Anything that is not a bullet with data has no tag, so it fails normally but passes with
  // isReverse.
  return hasTag != s.isReverse;
}

bool IsGroundCondition::Test(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  for (const auto& t : targets) {
    auto* move = t.Get() ? t.Get()->TryGet<PlayerMoveController>() : nullptr;
    // One matching target is enough. Targets without a PlayerMoveController are skipped in both
    // directions, so isReverse does not make them count as airborne.
    if (move && (move->LastOnGroundTime > 0) != s.isReverse) return true;
  }
  return false;
}

void IsValueGreaterValueCondition::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("valueA", &Settings::valueA).Field("valueB", &Settings::valueB).Field("isReverse", &Settings::isReverse);
}

bool IsValueGreaterValueCondition::Pass(const Settings& s, TimeLineModel& context, engine::GameObject* target) {
  const std::optional<float> a = TargetExpression(s.valueA, context, target);
  const std::optional<float> b = TargetExpression(s.valueB, context, target);
  // Both values must exist before isReverse is applied, so a missing one fails either way. Equal
  // values are not greater, so 5 against 5 passes only when reversed.
  return a && b && (*a > *b) != s.isReverse;
}

}  // namespace game
