/*
 * Turns a hit's raw damage into the amount to apply, writing the amount and flags back into the
 * record. Attacker bonuses multiply first, then the target's defences apply in a fixed order, so
 * moving a step can change the outcome.
 */
#include "game/combat/damage_formula.h"

#include <algorithm>
#include <cmath>

namespace game {

void ComputeDamage(DamageInfo& info, const EntityStats& a, const EntityStats& t, const CurrentStats& c,
                   const DamageRoll& roll) {
  float d = info.damage;
  bool crit = roll() < info.criticalRate;
  if (crit) d *= info.criticalDamage / 100.0f;
  if (a.crystalVeskel > 0 && (t.isBoss > 0 || t.isElite > 0)) d *= a.crystalVeskel / 100.0f + 1.0f;
  if (a.brisoltMedal > 0 && c.hp >= t.maxHp * 0.75f) d *= a.brisoltMedal / 100.0f + 1.0f;
  if (a.dravina > 0 && t.isElite > 0 && c.hp + c.shield + c.tempHp <= a.dravina / 100.0f * t.maxHp) {
    d = 1e9f;
    crit = true;
  }
  if (t.invincible > 0) {
    if (!info.damageComputeInfo) info.damageComputeInfo.emplace();
    info.damage = 0;
    info.damageComputeInfo->isOnDamage = false;
    return;
  }
  const float armour = t.defense;
  // Armour 100 halves the damage; armour -100 gives 2 - 100/200, or 1.5 times.
  d *= armour >= 0 ? 100.0f / (armour + 100.0f) : 2.0f - 100.0f / (100.0f - armour);
  d -= t.resistances;
  // The floor comes before dodge and percent resistance, so both can still bring the hit to 0.
  d = std::max(d, 1.0f);
  if (t.invincibleRate > 0 && t.invincibleRate > roll()) d = 0;
  const float r = t.resistancesPercent;
  const float factor = r < -300.0f ? 4.0f : 1.0f - std::min(r, 100.0f) / 100.0f;
  if (!info.damageComputeInfo) info.damageComputeInfo.emplace();
  info.damageComputeInfo->color = "#FFFFFF";
  info.damageComputeInfo->isCrit = crit;
  const float applied = d * factor;
  // A NaN stat must not turn into a NaN hit, nor a negative factor into healing.
  info.damage = std::isnan(applied) ? 0.0f : std::max(applied, 0.0f);
}

}  // namespace game
