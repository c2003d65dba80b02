#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "game/combat/buff_hooks.h"
#include "game/combat/buff_info.h"
#include "game/combat/combat_types.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity.h"
#include "game/combat/entity_roles.h"
#include "game/combat/manager_ports.h"
#include "game/core/entity_link.h"

namespace combat_test {

/// A buff component that records the hooks it runs ("<name>.OnHit") and can act in them.
class RecordingBuffs : public engine::Component, public game::BuffHooks {
 public:
  RecordingBuffs(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void RunHook(game::BuffHook hook, game::DamageInfo* info) override {
    static const char* kNames[] = {"OnCreate", "OnRemove", "OnTick", "OnHit", "OnBeHurt", "OnKill",
                                   "OnBeKill", "OnCrit", "OnLevelUp", "OnMissile", "OnSkill", "OnReloadAmmo"};
    if (log_) log_->push_back(name_ + "." + kNames[static_cast<int>(hook)]);
    if (auto it = actions.find(hook); it != actions.end()) it->second(info);
  }
  const game::BuffInfo* FindBuff(std::string_view id) const override {
    for (const auto& b : held)
      if (b.buffData && b.buffData->id == id) return &b;
    return nullptr;
  }
  void ResetForInitialize() override { ++resets; }

  std::map<game::BuffHook, std::function<void(game::DamageInfo*)>> actions;
  std::vector<game::BuffInfo> held;
  int resets = 0;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class TestPlayer : public engine::Component, public game::PlayerMoveLink {};
class TestShot : public engine::Component, public game::ShotEntityRole {};

class TestSkills : public engine::Component, public game::SkillHandlerStacks {
 public:
  std::optional<Stack> GetSkillStack(game::SkillStackSlot slot) const override {
    if (slot == game::SkillStackSlot::Secondary) return Stack{2, 3};
    return std::nullopt;
  }
};

/// Run sheet, rewards, deaths and damage numbers of a test World, recorded as text lines.
class TestManagers : public engine::Component,
                     public game::ArchiveManagerPort,
                     public game::CoeffManagerPort,
                     public game::CharactersManagerPort,
                     public game::NetworkManagerPort {
 public:
  void AddGameStats(std::string_view key, std::int32_t value) override {
    sheet[std::string(key)] += value;
  }
  void SetGameStats(std::string_view key, std::string_view value, bool isSize) override {
    auto& row = sheet[std::string(key)];
    const int v = std::stoi(std::string(value));
    if (!isSize || v >= row) row = v;
  }
  std::int32_t PlayerCount() const override { return playerCount; }
  std::int32_t ComputeEnemyExpReward(float value) const override { return static_cast<std::int32_t>(value * 2); }
  std::int32_t ComputeEnemyGoldReward(float value) const override { return static_cast<std::int32_t>(value * 3); }
  void GiveExpOrGold(engine::Handle<engine::GameObject> killed, engine::Handle<engine::GameObject> receiver,
                     game::GiveType type, bool computeFromKilled, float amount) override {
    (void)killed;
    const std::string who = receiver.Get() ? receiver.Get()->name() : "?";
    const std::string what = type == game::GiveType::Exp ? "exp" : "gold";
    rewards.push_back(who + " " + what + " " + (computeFromKilled ? "full" : std::to_string(static_cast<int>(amount))));
  }
  void MinePlayerDeath() override { ++deaths; }
  std::vector<engine::Handle<engine::GameObject>> GetPlayers() const override { return otherPlayers; }

  std::map<std::string, int> sheet;
  std::vector<std::string> rewards;
  std::vector<engine::Handle<engine::GameObject>> otherPlayers;
  int playerCount = 1;
  int deaths = 0;
};

/// A World with the combat types registered and helpers that make entities.
struct CombatWorld {
  std::vector<std::string> log;  // outlives the World
  engine::World world{engine::WorldOptions{.logToStderr = false}};

  CombatWorld() { game::RegisterCombatTypes(world.registry()); }

  /// An active entity object with a recording buff component unless `withBuffs` is false.
  game::Entity& MakeEntity(const std::string& name, float maxHp, bool withBuffs = true) {
    engine::GameObject& o = world.CreateObject(name);
    o.SetTag("Entity");
    if (withBuffs) o.AddComponent<RecordingBuffs>(name, &log);
    auto& e = o.AddComponent<game::Entity>();
    e.entityName = name;
    e.groupStats.baseStats.maxHp = maxHp;
    e.Initialize({0, 0, 0});
    return e;
  }
  static RecordingBuffs& Buffs(game::Entity& e) { return e.gameObject().Get<RecordingBuffs>(); }
};

/// Damage numbers and sounds go out as broadcast events 1 and 2; an offline room loops them back
/// into the log as "number <whole amount> [crit ]<colour>" and "sound <clip> at <whole x>". True
/// when the World is in its offline room.
inline bool RecordDamageNumbers(CombatWorld& cw) {
  auto& service = cw.world.AddService<engine::net::NetworkService>(cw.world);
  service.client().SetOfflineMode(true);
  service.client().JoinRoom(engine::net::NetworkClient::kOfflineRoomName);
  service.callbacks().onEvent = [&cw](std::uint8_t code, const engine::net::Value& payload, std::int32_t) {
    const auto* a = payload.TryGet<engine::net::ValueArray>();
    if (code == 2 && a && a->size() == 2) {
      const auto* at = (*a)[0].TryGet<engine::net::Vec3>();
      cw.log.push_back("sound " + *(*a)[1].TryGet<std::string>() + " at " + std::to_string(static_cast<int>(at->x)));
      return;
    }
    if (code != 1 || !a || a->size() < 4) return;
    const float damage = *(*a)[1].TryGet<float>();
    cw.log.push_back("number " + std::to_string(static_cast<int>(damage)) + (*(*a)[2].TryGet<bool>() ? " crit " : " ") +
                     *(*a)[3].TryGet<std::string>());
  };
  return service.client().InRoom();
}

}  // namespace combat_test
