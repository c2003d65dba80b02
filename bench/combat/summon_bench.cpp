// Cost of a summon at its cap: the oldest is parked and comes straight back out of the pool.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_service.h"
#include "game/combat/combat_types.h"
#include "game/combat/entity.h"
#include "game/combat/summons_manager.h"
#include "game/core/core_types.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "tests/engine/core/fixture_assets.h"

namespace {

void BM_CreateSummonAtTheCap(benchmark::State& state) {
  engine::World world(engine::WorldOptions{.assetsOverlay = testing_support::FixtureAssetsRoot(), .logToStderr = false});
  world.MakeCurrent();
  game::RegisterCoreTypes(world.registry());
  game::RegisterCombatTypes(world.registry());
  engine::physics::RegisterPhysicsTypes(world.registry());
  engine::render::RegisterRenderTypes(world.registry());
  auto& client = game::NetworkServiceOf(world).client();
  client.SetOfflineMode(true);
  client.JoinRoom(engine::net::NetworkClient::kOfflineRoomName);
  world.CreateObject("Managers").AddComponent<game::NetworkManager>();
  engine::GameObject& creator = world.CreateObject("Caller");
  creator.SetTag("Entity");
  creator.AddComponent<game::Entity>().groupStats.baseStats.maxHp = 200;
  world.Tick();
  // The authored summon holds two; from the third on, every call parks and re-uses one.
  for (int i = 0; i < 3; ++i) game::SummonsManager::CreateSummon(&creator, "TestSummon", {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::SummonsManager::CreateSummon(&creator, "TestSummon", {1, 0, 0}));
    // A frame between two summons, as in play: the physics step empties its move buffer.
    state.PauseTiming();
    world.Tick();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateSummonAtTheCap);

}  // namespace
