// Frame cost of 200 controller animators, each given its four parameters by name.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/core/temp_assets.h"

namespace {

using engine::anim::SpriteAnimator;

// Six transitions leave "Idle" (two from any state); none holds for the values set below, so
// every frame tries all six and reads every condition.
const char* kController = R"({
  "parameters": [
    {"name": "Is Move", "type": "Bool"},
    {"name": "Action Speed", "type": "Float", "defaultFloat": 1},
    {"name": "Combo", "type": "Int"},
    {"name": "Attack", "type": "Trigger"}
  ],
  "states": [
    {"name": "Idle", "frameRate": 8, "loop": true, "frames": [{}, {}, {}, {}], "speedParameter": "Action Speed"},
    {"name": "Move", "frameRate": 8, "loop": true, "frames": [{}, {}, {}, {}]},
    {"name": "Attack", "frameRate": 8, "frames": [{}, {}, {}, {}]},
    {"name": "Hurt", "frameRate": 8, "frames": [{}, {}]}
  ],
  "defaultState": "Idle",
  "transitions": [
    {"to": "Hurt", "conditions": [{"parameter": "Combo", "mode": "Less", "threshold": -1}]},
    {"to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}, {"parameter": "Combo", "mode": "Equals", "threshold": 99}]},
    {"from": "Idle", "to": "Move", "conditions": [{"parameter": "Is Move", "mode": "If"}, {"parameter": "Action Speed", "mode": "Greater", "threshold": 5}]},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Combo", "mode": "Greater", "threshold": 50}]},
    {"from": "Idle", "to": "Hurt", "conditions": [{"parameter": "Action Speed", "mode": "Less", "threshold": 0}]},
    {"from": "Idle", "to": "Move", "exitTime": 1000},
    {"from": "Move", "to": "Idle", "conditions": [{"parameter": "Is Move", "mode": "IfNot"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1},
    {"from": "Hurt", "to": "Idle", "exitTime": 1}
  ]
})";

// Both the parameter sets and the frame that reads them fall inside the timed loop, so the figure
// covers the name lookups as well as the animators' update. Building the world, its objects and
// the controller stays outside it.
void BM_FrameOf200AnimatorsWithFourParametersSetByName(benchmark::State& state) {
  testing_support::TempAssets assets;
  // The controller has to be on disk under the assets root before the first SetController call,
  // which names it without the .json ending.
  assets.Write("Animation/Bench.json", kController);
  engine::World world(engine::WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
  std::vector<SpriteAnimator*> animators;
  for (int i = 0; i < 200; ++i) {
    engine::GameObject& o = world.CreateObject("Animated " + std::to_string(i));
    o.AddComponent<engine::render::SpriteRenderer>();
    auto& a = o.AddComponent<SpriteAnimator>();
    // A controller that fails to load ends the run with an error, since animators without their
    // states would give a figure that looks valid but measures something else.
    if (!a.SetController("Animation/Bench")) {
      state.SkipWithError("the controller does not load");
      return;
    }
    animators.push_back(&a);
  }
  // One frame runs untimed, so that first-frame work of the new objects does not count towards the
  // result.
  world.Tick(1);
  int frame = 0;
  for (auto _ : state) {
    // Counting starts at 1, so frame 1 sets false, 1.5 and 1, frame 2 sets true, 2 and 2, and
    // frame 3 sets false, 1 and 3. Action Speed stays within 1 to 2 and Combo within 0 to 6, which
    // keeps the thresholds of -1, 0, 5, 50 and 99 out of reach.
    ++frame;
    for (SpriteAnimator* a : animators) {
      a->SetBool("Is Move", frame % 2 == 0);
      a->SetFloat("Action Speed", 1 + static_cast<float>(frame % 3) * 0.5f);
      a->SetInt("Combo", frame % 7);
      // The trigger alone cannot start "Attack": the same transition also wants Combo equal to 99.
      a->SetTrigger("Attack");
    }
    world.Tick(1);
  }
  // Items are animator updates, so the reported rate is animators per second; the 200 must match
  // the creation loop.
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FrameOf200AnimatorsWithFourParametersSetByName)->Unit(benchmark::kMicrosecond);

// The same frame without the animators: what the World's own frame costs around them.
void BM_FrameOf200ObjectsWithoutAnimators(benchmark::State& state) {
  engine::World world(engine::WorldOptions{.logToStderr = false});
  // The renderers stay, so subtracting this result from the one above leaves the animators and
  // their parameter sets.
  for (int i = 0; i < 200; ++i) world.CreateObject("Plain " + std::to_string(i)).AddComponent<engine::render::SpriteRenderer>();
  world.Tick(1);
  for (auto _ : state) world.Tick(1);
}
BENCHMARK(BM_FrameOf200ObjectsWithoutAnimators)->Unit(benchmark::kMicrosecond);

}  // namespace
