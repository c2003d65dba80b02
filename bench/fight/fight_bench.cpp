// The reference fight on one World: the cost of a physics step and of a frame's update after a
// warm-up, the heap allocations of a steady step, where the step goes, and one drawn frame on
// the software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/counted_allocations.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label.h"
#include "tests/fight/fight_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpSteps = 250;   // 5 s of game time
constexpr int kMeasuredSteps = 1500;  // 30 s

// Added last, so that its hooks close each part of the frame: the fixed step ends after every
// other service's FixedStep, the frame after every other EndFrame.
struct StepProbe : engine::Service {
  Clock::time_point fixedEnd, frameEnd;
  int steps = 0;
  void FixedStep() override {
    fixedEnd = Clock::now();
    ++steps;
  }
  void EndFrame() override { frameEnd = Clock::now(); }
};

// With FIGHT_ALLOCATION_STACKS set, the measured ticks and top-ups record where they allocate,
// and every call stack is printed at the end, the most frequent first, as module+offset for
// addr2line (the two innermost frames, the counting itself, left out).
class AllocationStacks {
 public:
  static constexpr int kDepth = 24;
  AllocationStacks() { records_.reserve(1 << 18); }
  static bool Wanted() { return std::getenv("FIGHT_ALLOCATION_STACKS") != nullptr; }
  void Start(bool spawns) {
    spawns_ = spawns;
    active_ = this;
    bench_support::allocationHook = &Hook;
  }
  void Stop() {
    bench_support::allocationHook = nullptr;
    active_ = nullptr;
  }
  void Print() const {
    std::map<std::pair<bool, std::vector<void*>>, std::size_t> counts;
    for (const Record& r : records_) ++counts[{r.spawns, std::vector<void*>(r.frames + 2, r.frames + r.depth)}];
    std::vector<std::pair<std::size_t, const std::pair<bool, std::vector<void*>>*>> order;
    for (const auto& [stack, n] : counts) order.push_back({n, &stack});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "%zu allocations recorded\n", records_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      std::fprintf(stderr, "== %zu in %s\n", order[i].first, order[i].second->first ? "top-ups" : "ticks");
      for (void* frame : order[i].second->second) {
        Dl_info info{};
        if (dladdr(frame, &info) && info.dli_fname)
          std::fprintf(stderr, "  %s+%#zx\n", info.dli_fname,
                       static_cast<std::size_t>(static_cast<char*>(frame) - static_cast<char*>(info.dli_fbase)) - 1);
      }
    }
  }

 private:
  struct Record {
    void* frames[kDepth];
    int depth;
    bool spawns;
  };
  static void Hook(std::size_t) {
    AllocationStacks* self = active_;
    if (!self || self->records_.size() == self->records_.capacity()) return;
    Record& r = self->records_.emplace_back();
    r.depth = backtrace(r.frames, kDepth);
    r.spawns = self->spawns_;
  }
  static inline AllocationStacks* active_ = nullptr;
  std::vector<Record> records_;
  bool spawns_ = false;
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

// The step's groups, by the names of the World's timer slots.
struct Group {
  const char* name;
  std::vector<const char*> parts;  ///< any slot whose name holds one of these
};
const std::vector<Group>& Groups() {
  // First match wins: the animation drivers are named after their entities ("game::Entity…Animation",
  // "game::EnemyAnimation"), so their group comes before the trees' and the entity loop's.
  static const std::vector<Group> groups = {
      {"animation and effects", {"engine::anim::", "game::Effect", "engine::particles::", "Animation"}},
      {"network service", {"engine::net::NetworkService", "engine::net::NetworkTransform"}},
      {"behaviour trees", {"engine::bt::", "game::Enemy", "game::AStar", "game::Target", "engine::nav::"}},
      {"physics", {"engine::physics::"}},
      {"bullets and areas", {"game::Bullet", "game::Aoe", "game::BT_", "game::AT_", "game::Damage"}},
      {"buffs", {"game::Buff", "game::ModifiedStats"}},
      {"skills", {"game::Skill", "game::TimeLine", "engine::timeline::"}},
      {"entity loop", {"game::Entity"}},
  };
  return groups;
}

struct Fight {
  std::unique_ptr<engine::World> world;
  std::unique_ptr<fight::FightScene> scene;
};

Fight StartFight(benchmark::State& state, const std::function<void(engine::World&)>& services = {}) {
  Fight f;
  f.world = fight::MakeFightWorld(std::filesystem::temp_directory_path() / "fight-bench-data", 1, 0.02f, services);
  if (!fight::StartOffline(*f.world)) {
    state.SkipWithError("no local character");
    return {};
  }
  f.scene = std::make_unique<fight::FightScene>(*f.world, fight::FightOptions{.seed = 1});
  f.scene->Tick(kWarmUpSteps);
  return f;
}

void ReportLoad(benchmark::State& state, const fight::FightScene& scene) {
  const fight::FightTally t = scene.Tally();
  state.counters["enemies"] = t.enemiesLive;
  state.counters["shots live"] = t.bulletsLive + t.areasLive;
  state.counters["kills"] = static_cast<double>(t.kills);
  if (!scene.CharactersStanding()) state.SkipWithError("a character fell: the fight is over");
}

// One physics step (the fixed update with everything the frame does before it) and one frame's
// update after it (Update, routines, services, LateUpdate, the end of the frame), each Tick
// being exactly one step; then where a tick goes, by group, from the World's timers.
void BM_ReferenceFightStep(benchmark::State& state) {
  Fight f = StartFight(state);
  if (!f.world) return;
  auto& probe = f.world->AddService<StepProbe>();
  std::unique_ptr<AllocationStacks> stacks = AllocationStacks::Wanted() ? std::make_unique<AllocationStacks>() : nullptr;
  std::vector<double> stepUs, updateUs, spawnUs;
  std::int64_t allocated = 0, spawnAllocated = 0;
  for (auto _ : state) {
    stepUs.clear();
    updateUs.clear();
    spawnUs.clear();
    allocated = 0;
    spawnAllocated = 0;
    for (int i = 0; i < kMeasuredSteps; ++i) {
      // The scene's top-ups stand for the game's own spawning (shots fired, enemies bought,
      // buffs renewed): counted apart, since a real fight does that inside its tick.
      if (stacks) stacks->Start(true);
      const std::size_t beforeSpawns = bench_support::Allocations();
      const Clock::time_point spawnStart = Clock::now();
      f.scene->BeforeFrame();
      const Clock::time_point spawnEnd = Clock::now();
      if (stacks) stacks->Stop();
      spawnAllocated += static_cast<std::int64_t>(bench_support::Allocations() - beforeSpawns);
      spawnUs.push_back(std::chrono::duration<double, std::micro>(spawnEnd - spawnStart).count());
      probe.steps = 0;
      if (stacks) stacks->Start(false);
      const std::size_t beforeTick = bench_support::Allocations();
      const Clock::time_point start = Clock::now();
      f.world->Tick();
      allocated += static_cast<std::int64_t>(bench_support::Allocations() - beforeTick);
      if (stacks) stacks->Stop();
      if (probe.steps != 1) {
        state.SkipWithError("a tick is not one step");
        return;
      }
      stepUs.push_back(std::chrono::duration<double, std::micro>(probe.fixedEnd - start).count());
      updateUs.push_back(std::chrono::duration<double, std::micro>(probe.frameEnd - probe.fixedEnd).count());
    }
  }
  state.counters["spawn median us"] = Percentile(spawnUs, 0.5);
  state.counters["allocs per step in spawns"] = static_cast<double>(spawnAllocated) / kMeasuredSteps;
  state.counters["step median us"] = Percentile(stepUs, 0.5);
  state.counters["step p99 us"] = Percentile(stepUs, 0.99);
  state.counters["update median us"] = Percentile(updateUs, 0.5);
  state.counters["update p99 us"] = Percentile(updateUs, 0.99);
  state.counters["allocs per step"] = static_cast<double>(allocated) / kMeasuredSteps;
  if (stacks) stacks->Print();

  auto& timers = f.world->stepTimers();
  timers.Reset();
  timers.SetEnabled(true);
  f.scene->Tick(kWarmUpSteps);
  timers.SetEnabled(false);
  std::vector<double> groupNs(Groups().size() + 1, 0.0);
  // Every phase of the tick: work of a group may run in the step or after it (a buff's tick
  // pass, an animator), and each tick is one step.
  for (const auto& entry : timers.entries()) {
    std::size_t g = 0;
    for (; g < Groups().size(); ++g)
      if (std::any_of(Groups()[g].parts.begin(), Groups()[g].parts.end(),
                      [&](const char* part) { return entry.name.find(part) != std::string::npos; }))
        break;
    groupNs[g] += static_cast<double>(entry.nanoseconds);
  }
  for (std::size_t g = 0; g < Groups().size(); ++g)
    state.counters[std::string("us ") + Groups()[g].name] = groupNs[g] / 1000.0 / kWarmUpSteps;
  state.counters["us other"] = groupNs.back() / 1000.0 / kWarmUpSteps;
  ReportLoad(state, *f.scene);
}
BENCHMARK(BM_ReferenceFightStep)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every slot of the step and the frame, the costliest first, for the profile.
void BM_ReferenceFightSlots(benchmark::State& state) {
  Fight f = StartFight(state);
  if (!f.world) return;
  for (auto _ : state) {
    auto& timers = f.world->stepTimers();
    timers.Reset();
    timers.SetEnabled(true);
    f.scene->Tick(kWarmUpSteps);
    timers.SetEnabled(false);
    std::vector<engine::StepTimers::Entry> entries = timers.entries();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.nanoseconds > b.nanoseconds; });
    for (std::size_t i = 0; i < std::min<std::size_t>(16, entries.size()); ++i)
      state.counters["us " + entries[i].name] = static_cast<double>(entries[i].nanoseconds) / 1000.0 / kWarmUpSteps;
  }
}
BENCHMARK(BM_ReferenceFightSlots)->Iterations(1)->Unit(benchmark::kMillisecond);

// The thread's CPU time, which a loaded machine distorts less than the wall clock.
double ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Services run their hooks in the order added: one added before the render service and one
// after it bracket its drawing.
struct RenderProbe : engine::Service {
  double* mark;
  explicit RenderProbe(double* m) : mark(m) {}
  void Render() override { *mark = ThreadCpuUs(); }
};

// What one frame holds to draw, summed over the measured frames.
struct DrawCounts {
  double drawCalls = 0, pictures = 0, shapes = 0, texts = 0, particles = 0;
};
void Count(engine::World& world, DrawCounts& counts) {
  counts.drawCalls += world.FindService<engine::render::RenderService>()->renderer().drawnLastFrame();
  for (auto* s : world.FindObjectsOfType<engine::render::SpriteRenderer>())
    if (s->isActiveAndEnabled()) (s->sprite.shape == engine::render::SpriteShape::Image ? counts.pictures : counts.shapes) += 1;
  for (auto* t : world.FindObjectsOfType<engine::render::TextLabel>())
    if (t->isActiveAndEnabled() && !t->text.empty()) counts.texts += 1;
  for (auto* p : world.FindObjectsOfType<engine::particles::ParticleSystem>())
    if (p->isActiveAndEnabled()) counts.particles += p->particleCount();
}

// One frame of the fight drawn on SDL's software renderer at 1280 x 720, at the game's own
// camera size: the time of the render hooks, the drawing's CPU time, and what a frame holds
// (draw calls issued, sprite renderers by kind, labels with text, live particles).
void BM_ReferenceFightDraw(benchmark::State& state) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  bool drawn = true;
  double cpuBefore = 0, cpuAfter = 0;
  Fight f = StartFight(state, [&](engine::World& world) {
    engine::render::WindowOptions window;
    window.display.width = 1280;
    window.display.height = 720;
    window.software = true;
    std::string error;
    auto backend = engine::render::SdlRenderBackend::Create(window, error);
    if (!backend) {
      drawn = false;
      return;
    }
    world.AddService<RenderProbe>(&cpuBefore);
    auto& render = world.AddService<engine::render::RenderService>(std::move(backend), world.assets().root(), false);
    render.OpenFont("");
    world.AddService<RenderProbe>(&cpuAfter);
  });
  if (!f.world) return;
  if (!drawn) {
    state.SkipWithError("no software renderer");
    return;
  }
  // The game's settings turn vertical sync on, which SDL's software renderer imitates by
  // sleeping in the present until the next 60 Hz tick: that wait is not drawing.
  f.world->FindService<engine::render::RenderService>()->ApplyVSync(0);
  auto& timers = f.world->stepTimers();
  std::vector<double> drawUs, cpuUs;
  DrawCounts counts;
  for (auto _ : state) {
    f.scene->BeforeFrame();
    timers.Reset();
    timers.SetEnabled(true);
    f.world->Tick();
    timers.SetEnabled(false);
    double ns = 0;
    for (const auto& entry : timers.entries())
      if (entry.name.rfind("Render ", 0) == 0) ns += static_cast<double>(entry.nanoseconds);
    drawUs.push_back(ns / 1000.0);
    cpuUs.push_back(cpuAfter - cpuBefore);
    Count(*f.world, counts);
  }
  const double frames = static_cast<double>(drawUs.size());
  state.counters["draw calls"] = counts.drawCalls / frames;
  state.counters["pictures"] = counts.pictures / frames;
  state.counters["shapes"] = counts.shapes / frames;
  state.counters["texts"] = counts.texts / frames;
  state.counters["particles"] = counts.particles / frames;
  state.counters["draw median ms"] = Percentile(drawUs, 0.5) / 1000.0;
  state.counters["draw p99 ms"] = Percentile(drawUs, 0.99) / 1000.0;
  state.counters["draw cpu median ms"] = Percentile(cpuUs, 0.5) / 1000.0;
  state.counters["draw cpu p99 ms"] = Percentile(cpuUs, 0.99) / 1000.0;
  ReportLoad(state, *f.scene);
}
BENCHMARK(BM_ReferenceFightDraw)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
