/*
 * Times basic costs of the engine's World: stepping many components, carrying many waiting
 * routines, resolving handles, and building and destroying a template. Each benchmark makes its
 * own World and loads it with one tiny component, so the figures reflect the engine's work more
 * than the component's. The frame benchmarks run one tick before timing, which keeps first-frame
 * work out of the loop.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.h"

using namespace engine;

namespace {

// A bare increment keeps the component's own share of a step small.
struct Stepper : Component {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

WorldOptions Quiet() { return WorldOptions{.logToStderr = false}; }

// One fixed step over 10,000 components, reported per component.
void BM_FixedStepDispatch(benchmark::State& state) {
  World world(Quiet());
  for (int i = 0; i < 10000; ++i) world.CreateObject("o").AddComponent<Stepper>();
  world.Tick();
  for (auto _ : state) world.Tick();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FixedStepDispatch)->Unit(benchmark::kMicrosecond);

// A billion game seconds is over 31 years, so no routine finishes during the run and the number
// waiting stays at 10,000.
Routine WaitLong() { co_await WaitForSeconds{1e9f}; }

// A frame with 10,000 routines waiting on game time.
void BM_WaitingRoutines(benchmark::State& state) {
  World world(Quiet());
  auto& host = world.CreateObject("host").AddComponent<Stepper>();
  for (int i = 0; i < 10000; ++i) host.StartRoutine(WaitLong());
  world.Tick();
  for (auto _ : state) world.Tick();
}
BENCHMARK(BM_WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_HandleResolve(benchmark::State& state) {
  World world(Quiet());
  std::vector<Handle<Stepper>> handles;
  for (int i = 0; i < 1024; ++i) handles.push_back(world.CreateObject("o").AddComponent<Stepper>().HandleAs<Stepper>());
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because 1024 is a power of two: 1023 is followed by 0.
    benchmark::DoNotOptimize(handles[i++ & 1023].Get());
  }
}
BENCHMARK(BM_HandleResolve);

// Instantiate and destroy a five-object template, including the end-of-frame flush.
void BM_InstantiateDestroy(benchmark::State& state) {
  auto root = std::filesystem::temp_directory_path() / "bench-core-assets";
  std::filesystem::create_directories(root);
  // The temporary stream closes at the end of this statement, so the template is fully written
  // before Instantiate needs it.
  std::ofstream(root / "Five.json") << R"({"name": "Five", "components": [{"type": "Stepper"}], "children": [
      {"name": "A", "components": [{"type": "Stepper"}]}, {"name": "B"}, {"name": "C", "children": [{"name": "D"}]}]})";
  WorldOptions o = Quiet();
  o.assetsRoot = root;
  World world(o);
  // The name must match the template's "type" entries and be registered before the first
  // Instantiate.
  world.registry().Component<Stepper>("Stepper").Field("steps", &Stepper::steps);
  for (auto _ : state) {
    GameObject& g = world.Instantiate("Five");
    world.Destroy(g);
    world.Tick();
  }
}
BENCHMARK(BM_InstantiateDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace
