// Speed of bullets and areas: one physics step of 400 live shots among 150 entities on a tile
// floor in the started game, offline. 300 bullets fly at the entities and are fired again from
// the pool as they hit; 50 piercing bullets rest on entities with a 0.5-s re-hit delay; 50
// areas tick every 0.5 s. Hook lists are empty; damage is applied locally.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "bench/counted_allocations.h"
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

constexpr int kGroundLayer = 8;
constexpr int kEntities = 150;
constexpr int kFlying = 300;
constexpr int kPiercing = 50;
constexpr int kAreas = 50;
constexpr float kLeft = 1000;  // away from the hub's own ground
constexpr float kSpacing = 4;
constexpr float kLane = 0.5f;
constexpr float kFireFrom = 3.3f;  // so that a flying bullet hits within about 14 steps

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

// One frame of the started game that runs exactly one physics step: every component's step,
// the shots' included, then Box2D, then the frame's updates; then the flying bullets that hit
// are fired again.
void BM_ShotsPhysicsStep(benchmark::State& state) {
  ShotScene scene;
  if (!scene.Build()) {
    state.SkipWithError("the started game lacks the dummy, the bullet or the area");
    return;
  }
  for (int i = 0; i < 200; ++i) scene.Step();  // warm-up: pools, maps and lists at their sizes
  const std::int64_t firedBefore = scene.fired, piercedBefore = scene.PiercingHits();
  const std::size_t allocationsBefore = bench_support::Allocations();
  std::int64_t steps = 0;
  for (auto _ : state) {
    scene.Step();
    ++steps;
  }
  const double n = double(steps);
  state.counters["hits_per_step"] = double(scene.fired - firedBefore + scene.PiercingHits() - piercedBefore) / n;
  state.counters["allocs_per_step"] = double(bench_support::Allocations() - allocationsBefore) / n;
  state.counters["live_shots"] = double(kFlying + kPiercing + kAreas);
}
BENCHMARK(BM_ShotsPhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace
