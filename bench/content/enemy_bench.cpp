// Speed of bringing each enemy kind into the started game, as the director does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "tests/game/core/game_world.h"

namespace {

using namespace engine;

// The started game, offline, with its character; null (and the state skipped) when it does not
// start as expected.
std::unique_ptr<World> StartedGame(benchmark::State& state) {
  auto world = game_testing::MakeGameWorld(std::filesystem::temp_directory_path() / "content-bench-data");
  game::NetworkManager::StartOfflineMode();
  world->Tick(30);
  if (!game::NetworkManager::GetMinePlayer()) {
    state.SkipWithError("no local character");
    return nullptr;
  }
  return world;
}

// One spawn from the pool: the parked enemy taken, placed and initialized at its spot. Parking
// it again and a step of the game (which drains what the spawn sent) are left out of the timing.
void BM_EnemyFromPool(benchmark::State& state, const std::string& kind) {
  auto world = StartedGame(state);
  if (!world) return;
  const std::string path = "Entity/Enemy/" + kind;
  const Vec2 at{60, 20};
  for (auto _ : state) {
    GameObject* enemy = game::NetworkManager::GetNetworkObject(path);
    if (!enemy) {
      state.SkipWithError("the template did not load");
      return;
    }
    enemy->Get<physics::Rigidbody2D>().Teleport(at);
    enemy->Get<game::Entity>().Initialize({at.x, at.y, 0});
    state.PauseTiming();
    enemy->Get<game::Entity>().PushEntity();
    world->Tick();
    state.ResumeTiming();
  }
}

// The first spawn of a kind: the pool is empty, so the template is built into a new object.
// Freeing it takes a step of the game, left out of the timing.
void BM_EnemyNewInPool(benchmark::State& state, const std::string& kind) {
  auto world = StartedGame(state);
  if (!world) return;
  const std::string path = "Entity/Enemy/" + kind;
  for (auto _ : state) {
    GameObject* enemy = game::NetworkManager::GetNetworkObject(path);
    if (!enemy) {
      state.SkipWithError("the template did not load");
      return;
    }
    state.PauseTiming();
    world->Destroy(*enemy);
    world->Tick();
    state.ResumeTiming();
  }
}

}  // namespace

// A fixed count of rounds: the untimed step of each round would otherwise stretch the run.
#define ENEMY_BENCH(kind)                                                                            \
  BENCHMARK_CAPTURE(BM_EnemyFromPool, kind, std::string(#kind))->Unit(benchmark::kMicrosecond)->Iterations(3000); \
  BENCHMARK_CAPTURE(BM_EnemyNewInPool, kind, std::string(#kind))->Unit(benchmark::kMicrosecond)->Iterations(3000)

ENEMY_BENCH(Entity_Brawler);
ENEMY_BENCH(Entity_Gunner);
ENEMY_BENCH(Entity_Hover);
ENEMY_BENCH(Entity_Diver);
ENEMY_BENCH(Entity_Crusher);
ENEMY_BENCH(Entity_Turret);
