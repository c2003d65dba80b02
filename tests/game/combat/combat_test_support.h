#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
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
#include "game/combat/manager_ports.h"
#include "game/core/entity_link.h"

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
  std::vector<std::string> log;  // outlives the World
  engine::World world{engine::WorldOptions{.logToStderr = false}};

  CombatWorld() {
    game::RegisterCombatTypes(world.registry());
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

}  // namespace combat_test
