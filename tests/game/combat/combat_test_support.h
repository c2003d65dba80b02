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
#include "game/core/archive_manager.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"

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

/// A World with the combat types registered and helpers that make entities.
struct CombatWorld {
  std::vector<std::string> log;     // outlives the World
  testing_support::TempAssets data;  // the data folder, for managers that write files
  engine::World world{engine::WorldOptions{.dataDir = data.root(), .logToStderr = false}};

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

/// Damage numbers and sounds go out as broadcast events 1 and 2; in an offline room they loop
/// back into the log as "number <whole amount> [crit ]<colour>" and "sound <clip> at <whole x>".
inline void RecordEvents(CombatWorld& cw) {
  game::NetworkServiceOf(cw.world).callbacks().onEvent = [&cw](std::uint8_t code, const engine::net::Value& payload, std::int32_t) {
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
}

/// Joins the offline room and records its events (RecordEvents). True when in the room.
inline bool RecordDamageNumbers(CombatWorld& cw) {
  auto& service = game::NetworkServiceOf(cw.world);
  service.client().SetOfflineMode(true);
  service.client().JoinRoom(engine::net::NetworkClient::kOfflineRoomName);
  RecordEvents(cw);
  return service.client().InRoom();
}

/// The managers combat calls, as the game has them, on one object: the run sheet (holding the
/// rows combat writes), the run state, the characters, the UI hub and the network manager.
/// Added once the World is in its room, since the network manager takes the event callback,
/// which this gives back to RecordEvents.
inline void AddManagers(CombatWorld& cw) {
  engine::GameObject& o = cw.world.CreateObject("Managers");
  o.AddComponent<game::ArchiveManager>().gameStats.statsDatas = {
      {"击败怪物", "0", 10}, {"造成总伤害", "0", 0.01f}, {"造成最高伤害", "0", 0.1f}, {"受到伤害", "0", 0}};
  o.AddComponent<game::CoeffManager>();
  o.AddComponent<game::CharactersManager>();
  o.AddComponent<game::UIManager>();
  o.AddComponent<game::NetworkManager>();
  RecordEvents(cw);
}

/// The integer value of a row of the run sheet; -1 when there is none.
inline int SheetRow(std::string_view key) {
  const game::GameStatsData* row = game::ArchiveManager::instance()->GetGameStats().Find(key);
  return row ? std::stoi(row->value) : -1;
}

}  // namespace combat_test
