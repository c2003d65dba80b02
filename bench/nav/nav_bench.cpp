// Speed of grid path finding: one long path, and a minute of enemies asking for paths on
// graphs that follow them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/graph_mover.h"
#include "engine/nav/grid_graph.h"
#include "engine/nav/nav_service.h"
#include "engine/nav/path_requester.h"
#include "engine/tilemap/tilemap.h"

namespace {

using namespace engine;
using namespace engine::nav;

// Walls of 30 cells every 40 columns, alternately raised and lowered, and a one-way platform
// row every 12 rows, over `w` × `h` cells from the origin.
void BuildLevel(World& world, int w, int h) {
  auto& tiles = world.CreateObject("Level").AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Ground", tilemap::TileLayerKind::Solid);
  tiles.map.AddLayer("Platforms", tilemap::TileLayerKind::Platform);
  tiles.map.BoxFill("Ground", {0, 0}, {w - 1, 0}, 1);
  for (int y = 12; y < h; y += 12) tiles.map.BoxFill("Platforms", {0, y}, {w - 1, y}, 1);
  for (int x = 20, i = 0; x < w; x += 40, ++i) {
    // Even walls start at h/2 - 5 and odd ones 20 rows lower, each shifted up by 0, 3 or 6 rows.
    // With h = 600, wall 0 fills rows 295 to 324 and wall 1 rows 278 to 307, so a walker near row
    // 300 has to go around them on changing sides.
    const int y0 = (i % 2 ? h / 2 - 25 : h / 2 - 5) + (i % 3) * 3;
    tiles.map.BoxFill("Ground", {x, y0}, {x + 1, y0 + 29}, 1);
  }
}

GridGraph& Graph(World& world, Vec2 center, int size) {
  GameObject& o = world.CreateObject("Graph");
  // The object stays inactive while the graph gets its centre and size, so it becomes active only
  // with both in place.
  o.SetActive(false);
  auto& g = o.AddComponent<GridGraph>();
  g.center = center;
  g.width = g.height = size;
  o.SetActive(true);
  return g;
}

void BM_PathOf200CellsOn600x600(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  auto& nav = world.AddService<NavService>(world);
  nav.logResults = false;
  nav.nodeBudget = nav.requestLimit;  // the whole search in one step, to time it alone
  BuildLevel(world, 600, 600);
  Graph(world, {300, 300}, 600);
  auto& requester = world.CreateObject("Walker").AddComponent<PathRequester>();
  std::size_t waypoints = 0;
  std::string error;
  for (auto _ : state) {
    requester.RequestPath({200.5f, 300.5f, 0}, {400.5f, 300.5f, 0}, [&](const Path& p) {
      waypoints = p.waypoints.size();
      error = p.error;
    });
    // Steps the path service directly instead of ticking the World, which keeps other work out of
    // the measured time.
    nav.FixedStep();
  }
  // Each pass asks for the same path, so the last answer stands for the run.
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["waypoints"] = double(waypoints);
  state.counters["cells_searched"] = double(nav.lastSearched());
}
BENCHMARK(BM_PathOf200CellsOn600x600)->Unit(benchmark::kMicrosecond);

// Four graphs of 128 × 128 cells, each kept on an enemy walking at 5 cells a second, 40 path
// requests a second between them, for 60 s of fixed steps.
void BM_FortyRequestsASecondOnFourMovingGraphs(benchmark::State& state) {
  double worstMs = 0, meanMs = 0;
  long answered = 0, moves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    World world(WorldOptions{.logToStderr = false});
    world.MakeCurrent();
    auto& nav = world.AddService<NavService>(world);
    nav.logResults = false;
    BuildLevel(world, 1200, 400);
    // Borrowed pointers to objects the World owns; the list is declared after the World and so
    // goes away first.
    struct Enemy {
      GameObject* body;
      GridGraph* graph;
      PathRequester* requester;
      Vec2 velocity;
    };
    std::vector<Enemy> enemies;
    for (int i = 0; i < 4; ++i) {
      GameObject& e = world.CreateObject("Enemy");
      e.SetPosition(Vec3(150.0f + 300 * i, 120.0f + 40 * i, 0));
      GridGraph& g = Graph(world, e.Position().xy(), 128);
      auto& mover = g.gameObject().AddComponent<GraphMover>();
      mover.graph = g.HandleAs<GridGraph>();
      mover.target = e.handle();
      // Headings of 0.7, 2.0, 3.3 and 4.6 radians send the four in different directions, all at
      // speed 5.
      const float a = 0.7f + 1.3f * i;
      enemies.push_back({&e, &g, &e.AddComponent<PathRequester>(), {5 * std::cos(a), 5 * std::sin(a)}});
    }
    std::uint32_t seed = 12345;
    // Unsigned overflow wraps, and the seed is reset in each pass, so the sequence repeats from
    // pass to pass. The top 24 bits divided by 2^24 fit a float exactly and give a value from 0 up
    // to, but not including, 1.
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    std::vector<std::uint64_t> revisions(4, 0);
    state.ResumeTiming();
    double totalMs = 0;
    for (int step = 0; step < 3000; ++step) {
      for (std::size_t i = 0; i < enemies.size(); ++i) {
        Enemy& e = enemies[i];
        Vec3 p = e.body->Position();
        p.x += e.velocity.x * 0.02f;
        p.y += e.velocity.y * 0.02f;
        // Turning back at these bounds keeps a 128-cell graph centred on the enemy inside the 1200
        // × 400 level: it reaches 64 cells each way, so 70 leaves 6 cells at the low edges, and
        // 1130 and 330 leave 6 at the high ones. A step is at most 0.1 cell, so the overshoot is
        // small.
        if (p.x < 70 || p.x > 1130) e.velocity.x = -e.velocity.x;
        if (p.y < 70 || p.y > 330) e.velocity.y = -e.velocity.y;
        e.body->SetPosition(p);
        // Each enemy asks ten times a second, the four staggered: 40 requests a second.
        if ((step + int(i)) % 5 == 0) {
          // The goal lies within 50 cells of the enemy on each axis, less than the 64 its graph
          // reaches when centred on it.
          const Vec3 to(p.x + (next() - 0.5f) * 100, p.y + (next() - 0.5f) * 100, 0);
          e.requester->RequestPath(p, to, [&answered](const Path&) { ++answered; });
        }
      }
      // This clock covers the tick alone; moving the enemies and queuing their requests stay out
      // of the step figures, though the benchmark's own time includes them.
      const auto t0 = std::chrono::steady_clock::now();
      world.Tick();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      totalMs += ms;
      worstMs = std::max(worstMs, ms);
      for (std::size_t i = 0; i < enemies.size(); ++i)
        if (enemies[i].graph->revision() != revisions[i]) {
          // Revisions are compared once after each tick, so several changes within one tick count
          // as one.
          revisions[i] = enemies[i].graph->revision();
          ++moves;
        }
    }
    meanMs = totalMs / 3000;
  }
  // The mean is that of the last pass, while the worst step is taken over all passes.
  state.counters["mean_step_ms"] = meanMs;
  state.counters["worst_step_ms"] = worstMs;
  // Share of a 20 ms step: a mean of 0.5 ms gives 2.5 percent.
  state.counters["core_percent"] = meanMs / 20.0 * 100;
  // Averaged per pass, to be held against the 2400 requests a pass makes: 600 from each of the
  // four enemies.
  state.counters["answered"] = double(answered) / double(state.iterations());
  state.counters["recentres"] = double(moves) / double(state.iterations());
}
BENCHMARK(BM_FortyRequestsASecondOnFourMovingGraphs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
