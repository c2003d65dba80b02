// Speed of a level full of enemies: trees, path following and physics in the started game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/grid_graph.h"
#include "engine/nav/nav_service.h"
#include "bench/step_breakdown.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "tests/game/core/game_world.h"

namespace {

using namespace engine;

constexpr int kWidth = 200;
constexpr int kHeight = 60;
constexpr int kLeft = 1000;

// A 200 × 60 level: a floor, a row of blocks to jump and a ladder of one-way platforms.
void BuildLevel(World& world) {
  GameObject& level = world.CreateObject("Level");
  level.SetLayer(world.layers().NameToLayer("Ground"));
  auto& tiles = level.AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Ground", tilemap::TileLayerKind::Solid);
  tiles.map.AddLayer("Platforms", tilemap::TileLayerKind::Platform);
  tiles.map.BoxFill("Ground", {kLeft, 0}, {kLeft + kWidth - 1, 1}, 1);
  tiles.map.BoxFill("Ground", {kLeft, 0}, {kLeft, kHeight - 1}, 1);
  tiles.map.BoxFill("Ground", {kLeft + kWidth - 1, 0}, {kLeft + kWidth - 1, kHeight - 1}, 1);
  for (int x = kLeft + 10; x < kLeft + kWidth - 10; x += 25) tiles.map.BoxFill("Ground", {x, 2}, {x + 3, 3}, 1);
  for (int y = 8; y < kHeight - 10; y += 8)
    for (int x = kLeft + 5 + y % 16; x < kLeft + kWidth - 20; x += 30) tiles.map.BoxFill("Platforms", {x, y}, {x + 12, y}, 1);
  level.AddComponent<tilemap::TilemapCollider2D>();
  GameObject& graph = world.CreateObject("Graph");
  graph.SetActive(false);
  auto& g = graph.AddComponent<nav::GridGraph>();
  g.center = {kLeft + kWidth / 2.0f, kHeight / 2.0f};
  g.width = kWidth;
  g.height = kHeight;
  graph.SetActive(true);
}

// The started game on the level with 100 walkers and 50 flyers chasing the player, spawned one
// a step as a director does, all within 48 of the player so that none is given back while
// measured; null (and the state skipped) when the game does not start as expected.
std::unique_ptr<World> EnemyLevel(benchmark::State& state, std::vector<Handle<GameObject>>& enemies) {
  const auto data = std::filesystem::temp_directory_path() / "enemy-bench-data";
  auto started = game_testing::MakeGameWorld(data);
  World& world = *started;
  game::NetworkManager::StartOfflineMode();
  world.Tick(30);
  GameObject* hero = game::NetworkManager::GetMinePlayer();
  if (!hero) {
    state.SkipWithError("no local character");
    return nullptr;
  }
  nav::NavService::Find(world)->logResults = false;
  BuildLevel(world);
  hero->Get<physics::Rigidbody2D>().Teleport({kLeft + kWidth / 2.0f, 2.05f});
  for (int i = 0; i < 150; ++i) {
    const bool walker = i < 100;
    GameObject* enemy = game::NetworkManager::GetNetworkObject(walker ? "Entity/Enemy/TestWalker" : "Entity/Enemy/TestFlyer");
    if (!enemy) {
      state.SkipWithError("an enemy template did not load");
      return nullptr;
    }
    const Vec2 at{kLeft + kWidth / 2.0f - 35 + (i * 37) % 70, walker ? 2.1f + 8.0f * (i % 4) : 6.0f + (i % 25)};
    enemy->Get<physics::Rigidbody2D>().Teleport(at);
    enemy->Get<game::Entity>().Initialize({at.x, at.y, 0});
    enemies.push_back(enemy->handle());
    world.Tick();
  }
  world.Tick(100);
  return started;
}

void CountActive(benchmark::State& state, const std::vector<Handle<GameObject>>& enemies) {
  state.counters["active"] = static_cast<double>(
      std::count_if(enemies.begin(), enemies.end(), [](Handle<GameObject> h) { return h.Get() && h.Get()->activeSelf(); }));
}

// One frame: behaviour trees, path answers within the node budget, physics, the components'
// updates and animators.
void BM_EnemyLevelFrame(benchmark::State& state) {
  std::vector<Handle<GameObject>> enemies;
  auto world = EnemyLevel(state, enemies);
  if (!world) return;
  double worst = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    world->Tick();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["worst_ms"] = worst;
  CountActive(state, enemies);
  bench_support::ReportStepBreakdown(state, *world, 100, 8);
}
BENCHMARK(BM_EnemyLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(1000);

// The physics step alone (bodies synced, stepped, poses read back, contacts delivered), taken
// once more after each frame of the chase.
void BM_EnemyLevelPhysicsStep(benchmark::State& state) {
  std::vector<Handle<GameObject>> enemies;
  auto world = EnemyLevel(state, enemies);
  if (!world) return;
  auto* physics = physics::PhysicsService::Find(*world);
  double worst = 0;
  for (auto _ : state) {
    world->Tick();
    const auto t0 = std::chrono::steady_clock::now();
    physics->FixedStep();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds * 1000);
  }
  state.counters["worst_ms"] = worst;
  CountActive(state, enemies);
}
BENCHMARK(BM_EnemyLevelPhysicsStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);

}  // namespace
