// Speed of bullets and areas: one physics step of 400 live shots among 150 entities on a tile
// floor in the started game, offline. 300 bullets fly at the entities and are fired again from
// the pool as they hit; 50 piercing bullets rest on entities with a 0.5-s re-hit delay; 50
// areas tick every 0.5 s. Hook lists are empty; damage is applied locally.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include <time.h>

#include "bench/counted_allocations.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "game/combat/aoe_handler.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/bullet_manager.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "tests/game/core/game_world.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// This thread's CPU seconds: unlike the wall clock, it leaves out the time other programs on a
// loaded machine take the core away.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kGroundLayer = 8;
constexpr int kEntities = 150;
constexpr int kFlying = 300;
constexpr int kPiercing = 50;
constexpr int kAreas = 50;
constexpr float kLeft = 1000;  // away from the hub's own ground
constexpr float kSpacing = 4;
constexpr float kLane = 0.5f;
constexpr float kFireFrom = 3.3f;  // so that a flying bullet hits within about 14 steps

// Added after the game's services, so that its FixedStep closes the physics step (the
// components' FixedUpdate, the shots' included, then Box2D and its callbacks).
struct StepEnd : Service {
  Clock::time_point at;
  double cpuAt = 0;
  std::size_t allocations = 0;
  void FixedStep() override {
    at = Clock::now();
    cpuAt = ThreadSeconds();
    allocations = bench_support::Allocations();
  }
};

struct ShotScene {
  std::unique_ptr<World> world;
  GameObject* gunner = nullptr;
  std::vector<Handle<GameObject>> entities, flying, piercing, areas;
  std::shared_ptr<game::BulletData> flyingData, piercingData;
  std::size_t nextTarget = 0;
  std::int64_t fired = 0;

  bool Build() {
    world = game_testing::MakeGameWorld(std::filesystem::temp_directory_path() / "shot-bench-data");
    game::NetworkManager::StartOfflineMode();
    world->Tick(30);
    GameObject& level = world->CreateObject("Level");
    level.SetLayer(kGroundLayer);
    level.SetTag("Ground");
    auto& tiles = level.AddComponent<tilemap::Tilemap>();
    tiles.map.AddLayer("Middle");
    tiles.map.BoxFill("Middle", {int(kLeft) - 10, -3}, {int(kLeft + kSpacing * kEntities) + 10, -1}, 1);
    level.AddComponent<tilemap::TilemapCollider2D>();

    // A friendly shooter that is no player character, so its shots need no wall check.
    gunner = game::NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
    if (!gunner) return false;
    gunner->Get<game::Entity>().factionsType = game::FactionsType::Friendly;
    gunner->Get<physics::Rigidbody2D>().Teleport({kLeft - 50, 5});
    for (int i = 0; i < kEntities; ++i) {
      GameObject* e = game::NetworkManager::GetNetworkObject("Entity/Enemy/TestDummy");
      if (!e) return false;
      e->Get<physics::Rigidbody2D>().Teleport({kLeft + kSpacing * float(i), kLane});
      entities.push_back(e->handle());
    }
    world->Tick();

    auto authored = game::BulletManager::GetBulletData("测试子弹");
    auto area = game::AoeManager::GetAoeData("测试区域");
    if (!authored || !area) return false;
    flyingData = std::make_shared<game::BulletData>(*authored);
    flyingData->moveSpeed = 10;
    piercingData = std::make_shared<game::BulletData>(*authored);
    piercingData->moveSpeed = 0;
    piercingData->maxHitCount = 1 << 30;
    piercingData->hitTargetDelay = 0.5f;
    piercingData->duration = "100000";
    piercingData->durationExpression = {};
    auto areaData = std::make_shared<game::AoeData>(*area);
    areaData->duration = 100000;
    areaData->tickTime = 0.5f;

    for (int i = 0; i < kFlying; ++i) flying.push_back(Fire());
    for (int i = 0; i < kPiercing; ++i) {
      const Vec3 at = entities[(3 * i + 1) % kEntities]->Position();
      piercing.push_back(game::BulletManager::CreateBullet(gunner, piercingData, at, {1, 0}, nullptr, 1)->handle());
    }
    for (int i = 0; i < kAreas; ++i) {
      const Vec3 at = entities[(3 * i) % kEntities]->Position();
      areas.push_back(game::AoeManager::CreateAoe(gunner, areaData, at, {1, 0}, false)->handle());
    }
    return true;
  }
  Handle<GameObject> Fire() {
    const Vec3 target = entities[nextTarget++ % entities.size()]->Position();
    ++fired;
    GameObject* b = game::BulletManager::CreateBullet(gunner, flyingData, {target.x - kFireFrom, target.y, 0}, {1, 0}, nullptr, 1);
    return b ? b->handle() : Handle<GameObject>();
  }
  // Fires again every flying bullet that hit (or ran out): 400 shots stay live.
  void Refill() {
    for (auto& b : flying)
      if (!b || !b->Get<game::BulletHandler>().IsLive()) b = Fire();
  }
  std::int64_t PiercingHits() const {
    std::int64_t n = 0;
    for (auto b : piercing) n += b->Get<game::BulletHandler>().bulletInfo->curHitCount;
    return n;
  }
  void Step() {
    world->Tick();
    Refill();
  }
};

// One physics step of the started game, timed from the start of a frame that runs exactly one
// step to the end of that step; the rest of the frame (updates, animators, the frame's end) is
// reported beside it. Between frames the flying bullets that hit are fired again, untimed.
void BM_ShotsPhysicsStep(benchmark::State& state) {
  ShotScene scene;
  if (!scene.Build()) {
    state.SkipWithError("the started game lacks the dummy, the bullet or the area");
    return;
  }
  auto& end = scene.world->AddService<StepEnd>();
  for (int i = 0; i < 200; ++i) scene.Step();  // warm-up: pools, maps and lists at their sizes
  const std::int64_t firedBefore = scene.fired, piercedBefore = scene.PiercingHits();
  std::size_t stepAllocations = 0, frameAllocations = 0;
  double frameSeconds = 0, stepCpuSeconds = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    const std::size_t before = bench_support::Allocations();
    const double cpuStart = ThreadSeconds();
    const Clock::time_point start = Clock::now();
    scene.world->Tick();
    const Clock::time_point done = Clock::now();
    stepAllocations += end.allocations - before;
    frameAllocations += bench_support::Allocations() - before;
    state.SetIterationTime(std::chrono::duration<double>(end.at - start).count());
    frameSeconds += std::chrono::duration<double>(done - start).count();
    stepCpuSeconds += end.cpuAt - cpuStart;
    scene.Refill();
    ++steps;
  }
  const double n = double(steps);
  state.counters["hits_per_step"] = double(scene.fired - firedBefore + scene.PiercingHits() - piercedBefore) / n;
  state.counters["allocs_per_step"] = double(stepAllocations) / n;
  state.counters["allocs_per_frame"] = double(frameAllocations) / n;
  state.counters["frame_ms"] = frameSeconds * 1000.0 / n;
  state.counters["step_cpu_ms"] = stepCpuSeconds * 1000.0 / n;
  state.counters["live_shots"] = double(kFlying + kPiercing + kAreas);
  // Where the frames go, from the World's timers, with the shots refilled as above.
  auto& timers = scene.world->stepTimers();
  timers.Reset();
  timers.SetEnabled(true);
  constexpr int kProfiled = 100;
  for (int i = 0; i < kProfiled; ++i) scene.Step();
  timers.SetEnabled(false);
  std::vector<StepTimers::Entry> entries = timers.entries();
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.nanoseconds > b.nanoseconds; });
  for (std::size_t i = 0; i < std::min<std::size_t>(8, entries.size()); ++i)
    state.counters["us " + entries[i].name] = double(entries[i].nanoseconds) / 1000.0 / kProfiled;
}
BENCHMARK(BM_ShotsPhysicsStep)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
