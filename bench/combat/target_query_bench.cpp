// Speed of the target queries: one call searches every object tagged "Entity", with no cache.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "game/combat/combat_types.h"
#include "game/combat/entity.h"
#include "game/combat/entity_command.h"

namespace {

// A player at the origin and `count` boxed enemies spread along x, half of them within 100.
engine::Handle<engine::GameObject> MakeScene(engine::World& world, int count) {
  game::RegisterCombatTypes(world.registry());
  auto make = [&](float x, game::FactionsType faction) -> engine::GameObject& {
    auto& o = world.CreateObject("E");
    o.SetTag("Entity");
    o.SetPosition({x, 0, 0});
    o.AddComponent<engine::physics::BoxCollider2D>();
    o.AddComponent<game::Entity>().factionsType = faction;
    return o;
  };
  engine::GameObject& player = make(0, game::FactionsType::Friendly);
  for (int i = 0; i < count; ++i) make(200.0f - 200.0f * static_cast<float>(i) / count, game::FactionsType::Hostile);
  return player.handle();
}

// The enemy retargeting and touch auto-aim query over `count` enemies.
void BM_GetNearEnemyTarget(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  world.MakeCurrent();
  const auto player = MakeScene(world, static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(game::EntityCommand::GetNearEnemyTarget(player, game::FactionsType::Hostile, 100));
  state.counters["entities"] = static_cast<double>(state.range(0) + 1);
}
BENCHMARK(BM_GetNearEnemyTarget)->Arg(50)->Arg(200);

}  // namespace
