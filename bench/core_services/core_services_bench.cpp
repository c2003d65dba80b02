// Pool takes and returns, and finding an object by its identity.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

// Counts heap allocations, so the benchmarks can show that a warm take allocates nothing.
#include "bench/counted_allocations.h"
#include "engine/core/world.h"
#include "game/core/core_types.h"
#include "game/core/entity_link.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"
#include "game/core/uuid_index.h"
#include "game/run/characters_manager.h"
#include "game/ui/ui_manager.h"

using namespace engine;
using namespace game;

namespace {

struct BenchEntity : Component, EntityLink {
  void SetEntityLevel(int) override {}
  void InitializeEntity() override {}
};

/// A throw-away asset folder with the templates the benchmarks take.
struct Assets {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "core-services-bench";
  Assets() {
    std::filesystem::create_directories(root / "Entity/Bullet");
    std::ofstream(root / "Entity/Bullet/Ball.json")
        << R"({"name": "Ball", "tag": "Entity", "components": [{"type": "UUID"}, {"type": "BenchEntity"}]})";
    std::filesystem::create_directories(root / "Effect");
    std::ofstream(root / "Effect/Spark.json") << R"({"name": "Spark"})";
  }
  ~Assets() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

std::unique_ptr<World> MakeWorld(const Assets& assets) {
  auto world = std::make_unique<World>(WorldOptions{.assetsRoot = assets.root, .logToStderr = false});
  world->MakeCurrent();
  RegisterCoreTypes(world->registry());
  world->registry().Component<BenchEntity>("BenchEntity");
  GameObject& managers = world->CreateObject("Managers");
  managers.AddComponent<UIManager>();
  managers.AddComponent<NetworkManager>();
  NetworkManager::StartOfflineMode();
  world->Tick();
  return world;
}

// A take of a networked pooled object and its return, with one object in use beside it.
void BM_NetworkPoolTakeAndPush(benchmark::State& state) {
  Assets assets;
  auto world = MakeWorld(assets);
  GameObject* held = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
  for (int i = 0; i < 16; ++i) NetworkManager::PushObject(*NetworkManager::GetNetworkObject("Entity/Bullet/Ball"));
  const std::size_t before = bench_support::Allocations();
  for (auto _ : state) {
    GameObject* o = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
    benchmark::DoNotOptimize(o);
    NetworkManager::PushObject(*o);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(double(bench_support::Allocations() - before) / double(state.iterations()));
  benchmark::DoNotOptimize(held);
}
BENCHMARK(BM_NetworkPoolTakeAndPush);

// The same for a local copy.
void BM_LocalPoolTakeAndPush(benchmark::State& state) {
  Assets assets;
  auto world = MakeWorld(assets);
  NetworkManager::PushObject(*NetworkManager::GetObject("Effect/Spark"));
  const std::size_t before = bench_support::Allocations();
  for (auto _ : state) {
    GameObject* o = NetworkManager::GetObject("Effect/Spark");
    benchmark::DoNotOptimize(o);
    NetworkManager::PushObject(*o);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(double(bench_support::Allocations() - before) / double(state.iterations()));
}
BENCHMARK(BM_LocalPoolTakeAndPush);

struct Population {
  Assets assets;
  std::unique_ptr<World> world;
  std::vector<std::string> ids;
  Population() {
    world = MakeWorld(assets);
    for (int i = 0; i < 5000; ++i) ids.push_back(world->Instantiate("Entity/Bullet/Ball").Get<UUID>().ID());
  }
};

// Finding one of 5,000 entities by its identity through the index.
void BM_FindEntityByUUIDIndexed(benchmark::State& state) {
  Population p;
  auto& index = UUIDIndex::Of(*p.world);
  std::size_t i = 0;
  const std::size_t before = bench_support::Allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.FindActiveEntity(*p.world, p.ids[i]));
    i = (i + 7919) % p.ids.size();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(double(bench_support::Allocations() - before) / double(state.iterations()));
}
BENCHMARK(BM_FindEntityByUUIDIndexed);

// The same lookup by walking the objects, as the finders are specified.
void BM_FindEntityByUUIDScan(benchmark::State& state) {
  Population p;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UUIDIndex::ScanActiveEntity(*p.world, p.ids[i]));
    i = (i + 7919) % p.ids.size();
  }
}
BENCHMARK(BM_FindEntityByUUIDScan)->Unit(benchmark::kMicrosecond);

}  // namespace
