/*
 * Times three jobs of the game's managers, each on a component added to a fresh World: refilling
 * the random queue, taking one value from it and saving a profile. The World and its data are
 * built before the timed loop, so setup does not count. The dequeue case also has to refill inside
 * its loop and pauses the timer for that. The save case works in a temporary folder that is
 * removed once its World is gone.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/world.h"
#include "game/core/archive_manager.h"
#include "game/core/random_manager.h"

using namespace engine;

namespace {

// A full refill of the shared stream: the seed change at a scene load (target: at most 2 ms).
void BM_RandomQueueRefill(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  auto& random = world.CreateObject("RandomManager").AddComponent<game::RandomManager>();
  int seed = 10000000;
  for (auto _ : state) {
    // The seed goes up before each refill, so the first is 10000001 and no pass repeats the seed
    // before it.
    random.UpdateRandomQueue(++seed, false);
    benchmark::DoNotOptimize(random.Dequeue());
  }
  // Counts one refill as kQueueLength items, which makes the reported rate values per second.
  state.SetItemsProcessed(state.iterations() * game::RandomManager::kQueueLength);
}
BENCHMARK(BM_RandomQueueRefill)->Unit(benchmark::kMicrosecond);

// Taking one value during level generation.
void BM_RandomDequeue(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  auto& random = world.CreateObject("RandomManager").AddComponent<game::RandomManager>();
  random.UpdateRandomQueue(1234, false);
  for (auto _ : state) {
    if (random.queuedCount() == 0) {
      state.PauseTiming();
      random.UpdateRandomQueue(1234, false);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(random.Dequeue(0, 100));
  }
}
BENCHMARK(BM_RandomDequeue);

// One save of a well-used profile (3.3 kB) to a local folder: emit, write, rename (target: at most 1 ms).
void BM_ProfileSave(benchmark::State& state) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("profile-bench-" + std::to_string(rd()));
  {
    // The inner scope destroys the World before the folder is deleted below.
    World world(WorldOptions{.dataDir = dir, .logToStderr = false});
    auto& archive = world.CreateObject("ArchiveManager").AddComponent<game::ArchiveManager>();
    world.Tick();
    archive.CreateArchiveData("Bench_User");
    archive.LoadArchiveData();
    auto& data = *archive.GetArchiveData();
    for (int i = 0; i < 120; ++i) data.foundItem.push_back("物品_" + std::to_string(i));
    for (int i = 0; i < 60; ++i) data.unlockItem.push_back("物品_" + std::to_string(i));
    data.unlockCharacter = {"泰斯莉", "米尔图", "潘洛"};
    for (int i = 0; i < 20; ++i) data.statistics["统计_" + std::to_string(i)] = i * 7;
    for (auto _ : state) {
      ++data.point;
      if (!archive.SaveArchiveData()) state.SkipWithError("save failed");
    }
  }
  // With an error code, a failed removal leaves the folder behind instead of throwing.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

}  // namespace
