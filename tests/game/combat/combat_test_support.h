#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "game/combat/base_action_module.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_info.h"
#include "game/combat/buff_manager.h"
#include "game/combat/combat_types.h"
#include "game/combat/damage_info.h"
#include "game/combat/entity.h"
#include "game/combat/entity_roles.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/archive_manager.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/event_payload.h"
#include "game/core/id_numbers.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "game/skills/skill_types.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/fixture_assets.h"
#include "tests/engine/core/temp_assets.h"

namespace combat_test {

/// Records the hooks that reach its object's buffs ("<name>.OnHit") and can act in them.
class HookRecorder : public engine::Component {
 public:
  HookRecorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void Record(game::BuffHook hook, game::DamageInfo* info) {
    if (log_) log_->push_back(name_ + "." + std::string(game::BuffHookName(hook)));
    if (auto it = actions.find(hook); it != actions.end()) it->second(info);
  }
  std::map<game::BuffHook, std::function<void(game::DamageInfo*)>> actions;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

/// An action module that hands its hook to the target's recorder.
class RecordingModule : public game::BaseActionModule {
 public:
  explicit RecordingModule(game::BuffHook hook) : hook_(hook) {}
  void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const game::BuffInfo*,
             game::DamageInfo* damageInfo) const override {
    for (auto t : targets)
      if (auto* recorder = t.Get() ? t.Get()->TryGet<HookRecorder>() : nullptr) recorder->Record(hook_, damageInfo);
  }

 private:
  game::BuffHook hook_;
};

/// The id of the forever buff whose every hook but OnCreate records into the holder's recorder.
inline constexpr const char* kRecorderBuff = "TestRecorder";

inline std::shared_ptr<game::BuffData> RecorderBuffData() {
  auto data = std::make_shared<game::BuffData>();
  data->id = kRecorderBuff;
  data->isForever = true;
  for (int i = 1; i < game::kBuffHookCount; ++i)
    data->Hook(static_cast<game::BuffHook>(i)).push_back(std::make_shared<RecordingModule>(static_cast<game::BuffHook>(i)));
  return data;
}

class TestPlayer : public engine::Component, public game::PlayerMoveLink {};
class TestShot : public engine::Component, public game::ShotEntityRole {};

class TestSkills : public engine::Component, public game::SkillHandlerStacks {
 public:
  std::optional<Stack> GetSkillStack(game::SkillStackSlot slot) const override {
    if (slot == game::SkillStackSlot::Secondary) return Stack{2, 3};
    return std::nullopt;
  }
};

/// The modifier and buff registries on objects of `world`, the recorder buff among the definitions.
inline void AddBuffRegistries(engine::World& world) {
  world.CreateObject("EntityStatsManager").AddComponent<game::EntityStatsManager>();
  world.CreateObject("BuffManager").AddComponent<game::BuffManager>().BuffDatasList.push_back(RecorderBuffData());
}

/// The buff and modifier components, with the recorder buff in the spawn list logging as `name`.
inline void AddRecordedBuffs(engine::GameObject& o, const std::string& name, std::vector<std::string>* log) {
  o.AddComponent<HookRecorder>(name, log);
  o.AddComponent<game::BuffHandler>().spawnBuffList = {kRecorderBuff};
  o.AddComponent<game::ModifiedStatsHandler>();
}

/// A World with the combat types, the buff and modifier registries (the authored records plus
/// the recorder buff), and helpers that make entities.
struct CombatWorld {
  std::vector<std::string> log;     // outlives the World
  testing_support::TempAssets data;  // the data folder, for managers that write files
  engine::World world{engine::WorldOptions{.assetsOverlay = testing_support::FixtureAssetsRoot(), .dataDir = data.root(), .logToStderr = false}};

  CombatWorld() {
    game::RegisterCombatTypes(world.registry());
    game::RegisterSkillTypes(world.registry());
    AddBuffRegistries(world);
  }

  /// An active entity object with the buff and modifier components; unless `withBuffs` is false
  /// its spawn list holds the recorder buff, which logs the hooks that reach it.
  game::Entity& MakeEntity(const std::string& name, float maxHp, bool withBuffs = true) {
    engine::GameObject& o = world.CreateObject(name);
    o.SetTag("Entity");
    if (withBuffs) AddRecordedBuffs(o, name, &log);
    auto& e = o.AddComponent<game::Entity>();
    e.entityName = name;
    e.groupStats.baseStats.maxHp = maxHp;
    e.Initialize({0, 0, 0});
    return e;
  }
  static HookRecorder& Recorder(game::Entity& e) { return e.gameObject().Get<HookRecorder>(); }
  static game::BuffHandler& Buffs(game::Entity& e) { return e.gameObject().Get<game::BuffHandler>(); }
};

/// Damage numbers and sounds go out as broadcast events 1 and 2; in an offline room they loop
/// back into the log as "number <whole amount> [crit ]<colour>" and "sound <clip> at <whole x>".
inline void RecordEvents(CombatWorld& cw) {
  game::NetworkServiceOf(cw.world).callbacks().onEvent = [&cw](std::uint8_t code, const engine::net::Value& payload, std::int32_t) {
    if (code == 2) {
      game::EventPayload p(payload, 2);
      const engine::Vec3 at = p.Vector3();
      const std::string clip = p.Name(game::BroadcastSinks::Of(cw.world).soundIds);
      if (p.ok()) cw.log.push_back("sound " + clip + " at " + std::to_string(static_cast<int>(at.x)));
      return;
    }
    if (code != 1) return;
    game::EventPayload p(payload, 5);
    p.Identity();
    const float damage = p.Number();
    const bool crit = p.Flag();
    const std::string color = p.Name(game::NetworkManager::DamageNumberColors());
    if (p.ok()) cw.log.push_back("number " + std::to_string(static_cast<int>(damage)) + (crit ? " crit " : " ") + color);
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
