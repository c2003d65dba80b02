#include "game/combat/entity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/expr/numeric_cast.h"
#include "game/combat/buff_hooks.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity_roles.h"
#include "game/combat/manager_ports.h"

namespace game {

namespace {

constexpr float kStepsPerSecond = 50.0f;
constexpr float kPlayerRecomputeInterval = 0.0f;
constexpr float kRecomputeInterval = 0.5f;
constexpr float kSyncInterval = 0.5f;
// Above this a hit is an execute or a scripted kill, not a number worth recording.
constexpr float kRecordedDamageLimit = 1e8f;

}  // namespace

void Entity::Start() { Initialize({0, 0, 0}); }

// The spawner has placed the object; the position is announced with the show message once
// player characters have a network view.
void Entity::Initialize([[maybe_unused]] engine::Vec3 position) {
  if (!IsMine()) return;
  entityThreat.Clear();
  groupStats.modifiedStats.clear();
  groupStats.modifiedPercentStats.clear();
  if (auto* buffs = gameObject().TryGet<BuffHooks>()) buffs->ResetForInitialize();
  TotalStatsCheck();
  EntityStatsCheck();
  LevelCheck();
  CurrentStats& c = groupStats.currentStats;
  c.hp = groupStats.baseStats.maxHp;
  c.shield = groupStats.baseStats.maxShield;
  c.ammo = groupStats.baseStats.maxAmmo;
}

void Entity::PushEntity() { gameObject().SetActive(false); }

void Entity::FixedUpdate() {
  if (!IsMine()) return;
  const float dt = world().time().fixedDeltaTime;
  if (updateTimer > 0) {
    updateTimer -= dt;
  } else {
    if (gameObject().TryGet<ShotEntityRole>()) return;
    updateTimer = IsPlayerCharacter() ? kPlayerRecomputeInterval : kRecomputeInterval;
    TotalStatsCheck();
    EntityStatsCheck();
    LevelCheck();
    ThreatUpdate();
  }
  CurrentStatsCheck();
  if (syncUpdateTimer > 0) {
    syncUpdateTimer -= dt;
  } else {
    // The state sync goes out here once entities have a network view.
    syncUpdateTimer = kSyncInterval;
  }
  combatTimer += dt;
  beHurtTimer += dt;
  combatStatus = combatTimer >= kCombatTime ? CombatStatus::CombatFalse : CombatStatus::CombatTrue;
  if (beHurtTimer >= groupStats.entityStats.shieldTimer + kShieldDelay) OnShieldRecovery();
  OnHealingRecovery();
}

void Entity::TotalStatsCheck() { groupStats.TotalStatsCheck(entityLevel.level); }

void Entity::EntityStatsCheck() { groupStats.EntityStatsCheck(); }

void Entity::LevelCheck() {
  entityLevel.Check([this] { RunLevelUpHooks(); });
}

void Entity::RunLevelUpHooks() {
  if (auto* buffs = gameObject().TryGet<BuffHooks>()) buffs->RunHook(BuffHook::OnLevelUp, nullptr);
}

void Entity::ThreatUpdate() {
  if (IsPlayerCharacter()) return;
  entityThreat.Order();
}

void Entity::CurrentStatsCheck() { groupStats.CurrentStatsCheck(); }

void Entity::OnShieldRecovery() { groupStats.currentStats.shield += groupStats.entityStats.maxShield * 0.5f / kStepsPerSecond; }

void Entity::OnHealingRecovery() {
  const EntityStats& m = groupStats.entityStats;
  groupStats.currentStats.hp += m.healing / kStepsPerSecond * (1.0f + m.healingPercent / 100.0f);
}

bool Entity::IsMyFaction(const engine::GameObject* other) const {
  const Entity* e = other ? other->TryGet<Entity>() : nullptr;
  return e && e->factionsType == factionsType;
}

bool Entity::HasExist(const engine::GameObject* other) const {
  return other && other->TryGet<Entity>() && entityThreat.Has(other->handle());
}

void Entity::AddThreat(const engine::GameObject* other, float value) {
  if (other && other->TryGet<Entity>()) entityThreat.Add(other->handle(), value);
}

void Entity::TakeThreat(const engine::GameObject* other, float value) {
  if (other && other->TryGet<Entity>()) entityThreat.Take(other->handle(), value);
}

void Entity::ApplyExpOrGold(const Entity* killed, GiveType type, bool computeFromKilled, float amount) {
  std::int32_t reward = 0;
  if (computeFromKilled) {
    auto* coeff = FindManagerPort<CoeffManagerPort>();
    if (!killed || !coeff) return;
    const float value = killed->groupStats.entityStats.value;
    reward = type == GiveType::Exp ? coeff->ComputeEnemyExpReward(value) : coeff->ComputeEnemyGoldReward(value);
  } else {
    reward = engine::expr::TruncateToInt32(amount);
  }
  if (reward <= 0) return;
  if (type == GiveType::Exp) entityLevel.AddExp(reward);
  else if (type == GiveType::Gold) groupStats.currentStats.money += static_cast<float>(reward);
}

bool Entity::IsPlayerCharacter() const { return gameObject().TryGet<PlayerCharacterRole>() != nullptr; }

bool Entity::OnDamageHandle(DamageInfo& info) {
  // Neither a negative hit (healing through the damage path) nor NaN is applied.
  const float d = std::isnan(info.damage) ? 0.0f : std::max(info.damage, 0.0f);
  info.damage = d;
  if (info.hasDamageInfo) {
    const std::string color = info.damageComputeInfo ? info.damageComputeInfo->color : std::string("#FFFFFF");
    if (auto* net = FindManagerPort<NetworkManagerPort>())
      net->SendDamageNumber(gameObject().handle(), d, info.IsCrit(), color, info.position.x, info.position.y);
    if (d > 0.1f && IsPlayerCharacter() && IsMine())
      if (auto* ui = FindManagerPort<UIHitHandlerPort>()) ui->PlayOnHit();
  }
  if (!info.IsOnDamage()) return false;

  engine::GameObject* attacker = info.creator.Get();
  Entity* attackerEntity = attacker ? attacker->TryGet<Entity>() : nullptr;
  auto* sheet = FindManagerPort<ArchiveManagerPort>();
  if (sheet && attackerEntity && attackerEntity->IsPlayerCharacter() && d <= kRecordedDamageLimit) {
    const std::int32_t whole = engine::expr::TruncateToInt32(d);
    sheet->AddGameStats("造成总伤害", whole);
    sheet->SetGameStats("造成最高伤害", std::to_string(whole), true);
  }
  if (IsPlayerCharacter()) {
    if (sheet) sheet->AddGameStats("受到伤害", engine::expr::TruncateToInt32(d));
    if (auto* modifiers = gameObject().TryGet<ModifiedStatsHandlerPort>()) modifiers->AddModifiedStats("受击无敌帧");
  } else if (attacker) {
    // The attacker may already be gone (a shot landing after its shooter died): no threat then.
    AddThreat(attacker, d);
    entityThreat.lastDamageTarget = attacker->handle();
  }
  entityThreat.lastDamage = d;
  beHurtTimer = 0;

  CurrentStats& c = groupStats.currentStats;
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

bool Entity::isCanBeKill(DamageInfo& info, bool isOnDamage) {
  if (!IsMine() || !gameObject().activeInHierarchy()) return false;
  if (isOnDamage) return OnDamageHandle(info);
  // After the OnBeKill hooks: the damage is already taken, so the target is dead only if it is
  // still at 0. (Subtracting the damage again would kill a target those hooks healed.)
  const CurrentStats& c = groupStats.currentStats;
  if (c.hp + (c.shield + c.tempHp) > 0) return false;
  DeathHandling();
  return true;
}

void Entity::DeathHandling() {
  if (IsPlayerCharacter()) {
    if (auto* characters = FindManagerPort<CharactersManagerPort>()) characters->MinePlayerDeath();
    return;
  }
  if (groupStats.entityStats.isBoss > 0) return;
  engine::Handle<engine::GameObject> killer = entityThreat.lastDamageTarget;
  auto* coeff = FindManagerPort<CoeffManagerPort>();
  if (coeff && killer) {
    const engine::Handle<engine::GameObject> self = gameObject().handle();
    if (coeff->PlayerCount() > 1) {
      const float half = groupStats.entityStats.value * 0.5f;
      auto giveHalf = [&](engine::Handle<engine::GameObject> receiver) {
        coeff->GiveExpOrGold(self, receiver, GiveType::Exp, false, static_cast<float>(coeff->ComputeEnemyExpReward(half)));
        coeff->GiveExpOrGold(self, receiver, GiveType::Gold, false, static_cast<float>(coeff->ComputeEnemyGoldReward(half)));
      };
      giveHalf(killer);
      // The local player character first, then the other players.
      for (auto* e : world().FindObjectsOfType<Entity>()) {
        if (e->IsPlayerCharacter() && e->IsMine()) {
          giveHalf(e->gameObject().handle());
          break;
        }
      }
      if (auto* net = FindManagerPort<NetworkManagerPort>())
        for (auto p : net->GetPlayers()) giveHalf(p);
    } else {
      coeff->GiveExpOrGold(self, killer, GiveType::Exp, true, 0);
      coeff->GiveExpOrGold(self, killer, GiveType::Gold, true, 0);
    }
  }
  if (auto* sheet = FindManagerPort<ArchiveManagerPort>()) sheet->AddGameStats("击败怪物", 1);
  PushEntity();
}

}  // namespace game
