// Speed of buffs in a crowd: 150 entities holding ten buffs each, every buff with a ticking
// module and a hook, as a full fight has them, and what a step allocates.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/counted_allocations.h"
#include "engine/core/world.h"
#include "game/combat/base_action_module.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_info.h"
#include "game/combat/combat_types.h"
#include "game/combat/damage_info.h"

namespace {

constexpr int kEntities = 150;
constexpr int kBuffsEach = 10;

// The cheapest module a hook list can hold: it only looks at its targets.
class TouchModule : public game::BaseActionModule {
 public:
  void Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const game::BuffInfo*,
             game::DamageInfo*) const override {
    benchmark::DoNotOptimize(targets.front().Get());
  }
};

// Ten definitions: each ticks every pass and answers a hit taken; every other one runs out (in
// 1e9 s) rather than staying for good.
std::vector<std::shared_ptr<game::BuffData>> Definitions() {
  auto module = std::make_shared<TouchModule>();
  std::vector<std::shared_ptr<game::BuffData>> defs;
  for (int i = 0; i < kBuffsEach; ++i) {
    auto d = std::make_shared<game::BuffData>();
    d->id = "Buff" + std::to_string(i);
    d->priority = i % 3;
    d->duration = "1e9";
    d->isForever = i % 2 == 0;
    d->tickTime = 0.01f;
    d->OnTick.push_back(module);
    d->OnBeHurt.push_back(module);
    defs.push_back(d);
  }
  return defs;
}

struct BuffCrowd {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  std::vector<game::BuffHandler*> handlers;

  BuffCrowd() {
    game::RegisterCombatTypes(world.registry());
    const auto defs = Definitions();
    for (int e = 0; e < kEntities; ++e) {
      auto& o = world.CreateObject("Entity" + std::to_string(e));
      auto& buffs = o.AddComponent<game::BuffHandler>();
      for (const auto& d : defs) buffs.AddBuff(game::BuffInfo(d, o.handle(), o.handle()));
      // Passes spread over the steps, as entities spawned at different times have them.
      buffs.updateTimer = static_cast<float>(e % 25) * 0.02f;
      handlers.push_back(&buffs);
    }
    world.Tick(100);  // warm: every handler has run a few passes
  }
};

// One 0.02-s step of the crowd: each handler's countdown, and the tick passes under way (a pass
// every 0.5 s per entity, one buff each 0.05 s).
void BM_BuffCrowdStep(benchmark::State& state) {
  BuffCrowd crowd;
  const std::size_t before = bench_support::Allocations();
  for (auto _ : state) crowd.world.Tick();
  state.counters["allocs_per_step"] = double(bench_support::Allocations() - before) / double(state.iterations());
  state.counters["buffs"] = kEntities * kBuffsEach;
}
BENCHMARK(BM_BuffCrowdStep);

// The hook run of one hit taken by an entity with ten buffs.
void BM_BuffHookOnBeHurt(benchmark::State& state) {
  BuffCrowd crowd;
  game::BuffHandler& buffs = *crowd.handlers.front();
  game::DamageInfo info;
  const std::size_t before = bench_support::Allocations();
  for (auto _ : state) buffs.RunHook(game::BuffHook::OnBeHurt, &info);
  state.counters["allocs_per_hit"] = double(bench_support::Allocations() - before) / double(state.iterations());
}
BENCHMARK(BM_BuffHookOnBeHurt);

}  // namespace
