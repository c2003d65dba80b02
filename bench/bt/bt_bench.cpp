// Speed of one behaviour-tree step over many enemies, and what it allocates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/counted_allocations.h"
#include "engine/bt/behavior_tree.h"
#include "engine/bt/behavior_tree_service.h"
#include "engine/bt/decorator.h"
#include "engine/core/world.h"

namespace {

using namespace engine;
using namespace engine::bt;

// The comparison is strict, so a value equal to the threshold fails. With Speed starting at 1, a
// threshold of -1e9 lets a branch go on and 1e9 makes the task fail, which is how the tree steers
// its branches.
struct FloatAbove : ConditionalTask {
  Shared<float> value;
  float threshold = 0;
  TaskStatus OnUpdate() override { return value.Get() > threshold ? TaskStatus::Success : TaskStatus::Failure; }
};
// The first Get reads the shared variable and the second resolves the handle, so a target that
// resolves to null gives Failure and stops the Sequence before its Count.
struct HasTarget : ConditionalTask {
  Shared<Handle<GameObject>> target;
  TaskStatus OnUpdate() override { return target.Get().Get() ? TaskStatus::Success : TaskStatus::Failure; }
};
// It finishes in a single update, so the Sequence around it can move on to its next child. A delta
// of 0 still does the read and the write.
struct AddFloat : ActionTask {
  Shared<float> value;
  float delta = 0;
  TaskStatus OnUpdate() override {
    value.Set(value.Get() + delta);
    return TaskStatus::Success;
  }
};
// It never finishes, which keeps its branch running from step to step. Three nodes of the tree
// share the one Ticks variable, so it adds up their updates and not the steps.
struct Count : ActionTask {
  Shared<int> ticks;
  TaskStatus OnUpdate() override {
    ticks.Set(ticks.Get() + 1);
    return TaskStatus::Running;
  }
};

// 20 nodes: four running branches under a parallel root, so that every tick re-evaluates the
// conditionals before each running action.
constexpr const char* kTree = R"({
  "variables": [{"name": "Speed", "type": "Float", "value": 1}, {"name": "Ticks", "type": "Int"},
                {"name": "Target", "type": "GameObject"}],
  "root": {"type": "Parallel", "children": [
    {"type": "Sequence", "children": [
      {"type": "FloatAbove", "value": {"shared": "Speed"}, "threshold": -1e9},
      {"type": "HasTarget", "target": {"shared": "Target"}},
      {"type": "Count", "ticks": {"shared": "Ticks"}}]},
    {"type": "Sequence", "children": [
      {"type": "FloatAbove", "value": {"shared": "Speed"}, "threshold": -1e9},
      {"type": "Inverter", "children": [{"type": "FloatAbove", "value": {"shared": "Speed"}, "threshold": 1e9}]},
      {"type": "AddFloat", "value": {"shared": "Speed"}, "delta": 0.001},
      {"type": "Count", "ticks": {"shared": "Ticks"}}]},
    {"type": "Selector", "children": [
      {"type": "FloatAbove", "value": {"shared": "Speed"}, "threshold": 1e9},
      {"type": "Sequence", "children": [
        {"type": "FloatAbove", "value": {"shared": "Speed"}, "threshold": -1e9},
        {"type": "AddFloat", "value": {"shared": "Speed"}, "delta": -0.001},
        {"type": "Count", "ticks": {"shared": "Ticks"}}]}]},
    {"type": "Repeat", "count": -1, "children": [
      {"type": "Sequence", "children": [{"type": "AddFloat", "value": {"shared": "Speed"}, "delta": 0}]}]}]}
})";

void BM_HundredTreesOfTwentyNodesOneStep(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / "bench-bt-assets";
  std::filesystem::create_directories(root / "BehaviorTree");
  // The temporary stream closes at the end of this statement, so the whole file is written before
  // the service reads it.
  std::ofstream(root / "BehaviorTree" / "Enemy.json") << kTree;
  World world(WorldOptions{.assetsRoot = root, .logToStderr = false});
  world.MakeCurrent();
  auto& service = world.AddService<BehaviorTreeService>(world);
  // The registered names and fields must match the type names and keys in kTree, which is how the
  // JSON reaches these structs.
  service.RegisterTask<FloatAbove>("FloatAbove").Field("value", &FloatAbove::value).Field("threshold", &FloatAbove::threshold);
  service.RegisterTask<HasTarget>("HasTarget").Field("target", &HasTarget::target);
  service.RegisterTask<AddFloat>("AddFloat").Field("value", &AddFloat::value).Field("delta", &AddFloat::delta);
  service.RegisterTask<Count>("Count").Field("ticks", &Count::ticks);
  GameObject& player = world.CreateObject("Player");
  std::vector<BehaviorTree*> trees;
  for (int i = 0; i < 100; ++i) {
    auto& tree = world.CreateObject("Enemy").AddComponent<BehaviorTree>();
    tree.tree = "Enemy";
    // The JSON declares Target without a value, so each tree gets the player here; otherwise
    // HasTarget would have nothing to find.
    tree.SetVariable("Target", player.handle());
    trees.push_back(&tree);
  }
  // The root, then branches of 4, 6, 6 and 3 nodes, make 20. On a mismatch the timed loop is
  // skipped, yet the function runs on to remove its directory.
  if (service.Tree("Enemy").size() != 20) state.SkipWithError("the tree is not 20 nodes");
  world.Tick(2);  // built and running
  // The count is taken after the trees are built, so their setup allocations stay out of the
  // result.
  const std::size_t before = bench_support::Allocations();
  long steps = 0;
  for (auto _ : state) {
    // Calling the service directly leaves the rest of the World's frame out of the timing.
    service.FixedStep();
    ++steps;
  }
  // One step covers all 100 trees, so a value of 100 would mean one allocation per tree. The lower
  // bound of 1 avoids dividing by zero when the loop was skipped.
  state.counters["allocs/step"] = double(bench_support::Allocations() - before) / double(std::max(1L, steps));
  benchmark::DoNotOptimize(*trees.front()->FindVariable<int>("Ticks"));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_HundredTreesOfTwentyNodesOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
