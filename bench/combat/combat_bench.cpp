// Speed of the combat hot paths: stat recompute, a local hit, and an expression.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/net/byte_reader.h"
#include "engine/net/byte_writer.h"
#include "engine/net/value_codec.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_info.h"
#include "game/combat/combat_types.h"
#include "game/combat/damage_manager.h"
#include "game/combat/entity.h"
#include "game/core/entity_link.h"
#include "game/combat/entity_state_sync.h"
#include "game/combat/placeholder_manager.h"
#include "game/combat/recovery_manager.h"
#include "game/core/archive_manager.h"

namespace {

// Ten held buffs whose hook lists are all empty, on a real buff component: a hook run copies
// the list and walks it.
void AddEmptyBuffs(game::BuffHandler& buffs, int count) {
  for (int i = 0; i < count; ++i) {
    auto d = std::make_shared<game::BuffData>();
    d->id = "Buff" + std::to_string(i);
    d->isForever = true;
    buffs.AddBuff(game::BuffInfo(d, buffs.gameObject().handle(), buffs.gameObject().handle()));
  }
}

// Counts its runs, as the cheapest module a hook list can hold.
class CountingModule : public game::BaseActionModule {
 public:
  void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const game::BuffInfo*,
             game::DamageInfo*) const override {
    benchmark::DoNotOptimize(targets.size());
  }
};

void BM_StatRecompute(benchmark::State& state) {
  game::GroupStats g;
  for (const auto& f : game::GetStatsFields()) f.Set(g.baseStats, 10);
  for (int i = 0; i < 5; ++i) {
    game::EntityStats flat, percent;
    for (const auto& f : game::GetStatsFields()) {
      f.Set(flat, float(i + 1));
      f.Set(percent, float(5 * i));
    }
    g.modifiedStats["flat" + std::to_string(i)] = flat;
    g.modifiedPercentStats["percent" + std::to_string(i)] = percent;
  }
  for (auto _ : state) {
    g.TotalStatsCheck(7);
    g.EntityStatsCheck();
    g.CurrentStatsCheck();
    benchmark::DoNotOptimize(g.entityStats);
  }
}
BENCHMARK(BM_StatRecompute);

void BM_LocalHit(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::RegisterCombatTypes(world.registry());
  auto& manager = world.CreateObject("DamageManager").AddComponent<game::DamageManager>();
  // The run sheet of the game, with the rows a player's hit writes.
  auto& archive = manager.gameObject().AddComponent<game::ArchiveManager>();
  archive.gameStats.statsDatas = {{"造成总伤害", "0", 0.01f}, {"造成最高伤害", "0", 0.1f}};
  auto make = [&](const char* name) -> game::Entity& {
    auto& o = world.CreateObject(name);
    o.SetTag("Entity");
    auto& buffs = o.AddComponent<game::BuffHandler>();
    auto& e = o.AddComponent<game::Entity>();
    e.groupStats.baseStats.maxHp = 1e9f;
    e.groupStats.baseStats.attack = 12;
    e.groupStats.baseStats.criticalRate = 50;
    e.groupStats.baseStats.criticalDamage = 200;
    e.groupStats.baseStats.defense = 20;
    e.Initialize({});
    AddEmptyBuffs(buffs, 10);
    return e;
  };
  game::Entity& attacker = make("Attacker");
  game::Entity& target = make("Target");
  // The attacker is a player character, so its hits are written to the run sheet.
  struct Player : engine::Component, game::PlayerMoveLink {};
  attacker.gameObject().AddComponent<Player>();
  for (auto _ : state) {
    game::DamageInfo info(attacker.gameObject().handle(), target.gameObject().handle());
    info.damage = attacker.groupStats.entityStats.attack;
    info.criticalRate = attacker.groupStats.entityStats.criticalRate;
    info.criticalDamage = attacker.groupStats.entityStats.criticalDamage;
    manager.OnDamage(game::DamageManager::OperationalDamage(info), false);
    target.groupStats.currentStats.hp = 1e9f;
  }
}
BENCHMARK(BM_LocalHit);

// A heal of all three kinds on an entity owned here, numbers hidden, under excess recovery.
void BM_LocalHeal(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::RegisterCombatTypes(world.registry());
  auto& o = world.CreateObject("Target");
  auto& e = o.AddComponent<game::Entity>();
  e.groupStats.baseStats.maxHp = 1e9f;
  e.groupStats.baseStats.healingPercent = 25;
  e.groupStats.baseStats.excessRecover = 1;
  e.Initialize({});
  for (auto _ : state) {
    game::RecoveryInfo heal(o.handle(), o.handle());
    heal.hpRecovery = 12;
    heal.shieldRecovery = 3;
    heal.tempHpRecovery = 2;
    heal.hasRecoveryInfo = false;
    game::RecoveryManager::OnRecovery(heal);
    e.groupStats.currentStats = {.hp = 1e9f};
  }
}
BENCHMARK(BM_LocalHeal);

// The state-sync call's arguments written and read as the room service carries them, then
// applied to a copy. The full message carries every stat, as the first and every tenth do; the
// changed one only the health, the usual case for a fighting entity. `bytes` is the size of
// the call's arguments on the wire.
struct StateSyncBench {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::Entity& owner;
  game::Entity& copy;
  const std::string id = "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b";

  StateSyncBench()
      : owner(world.CreateObject("Owner").AddComponent<game::Entity>()),
        copy(world.CreateObject("Copy").AddComponent<game::Entity>()) {
    for (const auto& f : game::GetStatsFields()) f.Set(owner.groupStats.entityStats, 12.5f);
    owner.entityName = "TestEnemy";
  }
  // Encodes, decodes and applies one message; returns its size.
  std::size_t RoundTrip(const engine::net::ValueMap& stats) {
    engine::net::ByteWriter out;
    engine::net::WriteValue(out, engine::net::Value(engine::net::ValueArray{
                                     engine::net::Value(id), engine::net::Value(owner.entityName),
                                     engine::net::Value(stats), engine::net::Value(engine::net::ValueMap{})}));
    engine::net::ByteReader in(out.bytes());
    engine::net::Value back;
    if (engine::net::ReadValue(in, back))
      game::EntityStateSync::Apply(copy, *(*back.TryGet<engine::net::ValueArray>())[2].TryGet<engine::net::ValueMap>());
    return out.bytes().size();
  }
};

void BM_StateSyncFull(benchmark::State& state) {
  StateSyncBench b;
  engine::net::ValueMap stats;
  std::size_t bytes = 0;
  for (auto _ : state) {
    game::EntityStateSync sync;  // a first message is a full one
    sync.Build(b.owner, stats);
    bytes = b.RoundTrip(stats);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateSyncFull);

void BM_StateSyncChanged(benchmark::State& state) {
  StateSyncBench b;
  engine::net::ValueMap stats;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game::EntityStateSync sync;
    sync.Build(b.owner, stats);
    b.owner.groupStats.currentStats.hp += 1;
    state.ResumeTiming();
    sync.Build(b.owner, stats);
    bytes = b.RoundTrip(stats);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateSyncChanged);

void BM_Expression(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::RegisterCombatTypes(world.registry());
  auto& e = world.CreateObject("Hero").AddComponent<game::Entity>();
  e.groupStats.entityStats.attack = 12.5f;
  game::BuffInfo buff;
  buff.curStack = 3;
  const game::PlaceholderType context(&e, &buff);
  const std::string text = "({entity.attack}*1.5+{buff.stack})/2.0+1";  // 40 characters, 2 tokens
  for (auto _ : state) benchmark::DoNotOptimize(game::PlaceholderManager::Expression(text, &context));
  state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Expression);

// One tick pass over 20 buffs, each with one OnTick module (run every other pass) and a
// duration counting down. The World steps 0.05 s a frame, one buff a frame, so the figure is
// 20 frames of a World that holds only this entity.
void BM_TickPass20(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.manualFrameTime = 0.05f, .logToStderr = false}};
  game::RegisterCombatTypes(world.registry());
  auto& o = world.CreateObject("Hero");
  auto& buffs = o.AddComponent<game::BuffHandler>();
  auto tick = std::make_shared<CountingModule>();
  for (int i = 0; i < 20; ++i) {
    auto d = std::make_shared<game::BuffData>();
    d->id = "Buff" + std::to_string(i);
    d->duration = "1e9";
    d->tickTime = 0.01f;
    d->OnTick.push_back(tick);
    buffs.AddBuff(game::BuffInfo(d, o.handle(), o.handle()));
  }
  world.Tick();
  buffs.updateTimer = 1e30f;  // passes only as the benchmark starts them
  for (auto _ : state) {
    buffs.StartTickPass();
    world.Tick(20);
  }
  state.counters["buffs"] = 20;
}
BENCHMARK(BM_TickPass20);

// Applying a buff already held: a stack up to the limit, then the timer re-set from its
// duration expression (one token).
void BM_AddBuffHeld(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::RegisterCombatTypes(world.registry());
  auto& o = world.CreateObject("Hero");
  auto& buffs = o.AddComponent<game::BuffHandler>();
  AddEmptyBuffs(buffs, 9);
  auto d = std::make_shared<game::BuffData>();
  d->id = "Held";
  d->maxStack = 5;
  d->duration = "2+{buff.stack}";
  d->buffUpdateTime = game::BuffUpdateTimeEnum::Replace;
  buffs.AddBuff(game::BuffInfo(d, o.handle(), o.handle()));
  for (auto _ : state) buffs.AddBuff(game::BuffInfo(d, o.handle(), o.handle()));
  benchmark::DoNotOptimize(buffs.FindBuff("Held")->durationTimer);
}
BENCHMARK(BM_AddBuffHeld);

}  // namespace
