/*
 * Checks path requests end to end: tiles or colliders are laid out, a grid graph scans them into
 * walkable cells, a requester queues a search, and world ticks deliver the answer. The fixture
 * owns the world and collects callback answers in one list, which a test clears before it waits
 * for a new one. Returned paths are checked step by step against the graph's own rules, and their
 * lengths against hand-counted values or a simple reference search. Later tests cover search
 * budgets, dropped requests, moving graphs, obstacle layers, negative coordinates and answers kept
 * without a callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/nav/graph_mover.h"
#include "engine/nav/grid_graph.h"
#include "engine/nav/nav_service.h"
#include "engine/nav/path_requester.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_service.h"
#include "engine/tilemap/tilemap.h"

using namespace engine;
using namespace engine::nav;

namespace {

// Member order matters: the service and the walker are made by initialisers that use the world, so
// the world is declared first, and the service exists before the requester.
struct NavWorld : ::testing::Test {
  World world{WorldOptions{.logToStderr = false}};
  NavService& nav = world.AddService<NavService>(world);
  tilemap::Tilemap* tiles = nullptr;
  PathRequester& requester = world.CreateObject("Walker").AddComponent<PathRequester>();
  std::vector<Path> answers;

  NavWorld() {
    world.MakeCurrent();
    nav.logResults = false;
  }

  // Rows top to bottom, the last row at y = 0, x from 0: '#' solid, '=' one-way platform.
  void Map(const std::vector<std::string>& rows, Vec2 at = {}) {
    GameObject& level = world.CreateObject("Level");
    level.SetPosition(Vec3(at.x, at.y, 0));
    tiles = &level.AddComponent<tilemap::Tilemap>();
    tiles->map.AddLayer("Ground", tilemap::TileLayerKind::Solid);
    tiles->map.AddLayer("Platforms", tilemap::TileLayerKind::Platform);
    // Text runs downwards while y runs upwards, so the row index is flipped: with six rows, row 0
    // becomes y = 5 and row 5 becomes y = 0. Cells are local to the level object, whose position
    // shifts the whole map by the given offset.
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t x = 0; x < rows[r].size(); ++x) {
        const tilemap::Cell c{int(x), int(rows.size() - 1 - r)};
        if (rows[r][x] == '#') tiles->map.Set("Ground", c, 1);
        if (rows[r][x] == '=') tiles->map.Set("Platforms", c, 1);
      }
  }
  GridGraph& Graph(Vec2 center, int w, int h, DiagonalMode mode = DiagonalMode::NoCornerCutting) {
    GameObject& o = world.CreateObject("Graph");
    // Fields first, then the scan: as a template sets them before the graph wakes.
    o.SetActive(false);
    auto& g = o.AddComponent<GridGraph>();
    g.center = center;
    g.width = w;
    g.height = h;
    g.diagonals = mode;
    o.SetActive(true);
    return g;
  }
  void Request(Vec3 from, Vec3 to) {
    // The callback only appends, so an answer that arrives twice or after a cancel shows up in the
    // list's size.
    requester.RequestPath(from, to, [this](const Path& p) { answers.push_back(p); });
  }
  // Steps until an answer comes; the number of steps it took.
  int Answer(int maxSteps = 50) {
    // An answer left from an earlier request would end this loop after one tick, so callers clear
    // the list before they request again. The result is -1 when no answer came within the allowed
    // steps.
    for (int i = 1; i <= maxSteps; ++i) {
      world.Tick();
      if (!answers.empty()) return i;
    }
    return -1;
  }
};

// Checks each step of a path (adjacent, walkable, diagonal rule) and returns its length.
float Length(const Path& p, const GridGraph& g) {
  float length = 0;
  for (std::size_t i = 0; i + 1 < p.waypoints.size(); ++i) {
    // Steps are measured between cells, not raw points, so an end point away from its cell's
    // centre would not change the length.
    const auto a = tilemap::WorldToCell(p.waypoints[i].x, p.waypoints[i].y);
    const auto b = tilemap::WorldToCell(p.waypoints[i + 1].x, p.waypoints[i + 1].y);
    const int dx = b.x - a.x, dy = b.y - a.y;
    EXPECT_TRUE(g.Walkable(a) && g.Walkable(b)) << "step " << i;
    EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 1) << "step " << i;
    if (dx != 0 && dy != 0) {
      EXPECT_NE(g.diagonals, DiagonalMode::Never) << "step " << i;
      if (g.diagonals == DiagonalMode::NoCornerCutting) {
        // A diagonal passes between two side cells, and this rule needs both free: from (4, 4) to
        // (5, 5) these are (5, 4) and (4, 5).
        EXPECT_TRUE(g.Walkable({a.x + dx, a.y}) && g.Walkable({a.x, a.y + dy})) << "corner cut at step " << i;
      }
    }
    length += std::hypot(float(dx), float(dy));
  }
  return length;
}

TEST_F(NavWorld, PathsGoAroundWallsThroughPlatformsAndByTheDiagonalRule) {
  const std::vector<std::string> rows = {
      "..#......",
      "..#..#...",
      "..#..#...",
      ".....#...",
      "=====#===",
      ".........",
  };
  // The wall in column 2 fills y 3 to 5, so the way round crosses at y = 2. Without diagonals that
  // is 2 steps down, 4 across and 3 up: 9 steps and 10 waypoints. Without corner cutting, only (0,
  // 4) to (1, 3) and (3, 2) to (4, 3) can be diagonal, since the steps into and out of (2, 2)
  // would brush the wall. That leaves 5 straight steps and 2 diagonal ones, so 8 waypoints.
  const struct {
    const char* what;
    Vec3 from, to;
    DiagonalMode mode;
    std::size_t waypoints;
    float length;
  } cases[] = {
      {"around the wall, no diagonals", {0.5f, 4.5f, 0}, {4.5f, 5.5f, 0}, DiagonalMode::Never, 10, 9},
      {"around the wall, no corner cutting", {0.5f, 4.5f, 0}, {4.5f, 5.5f, 0}, DiagonalMode::NoCornerCutting, 8,
       5 + 2 * std::sqrt(2.0f)},
      {"through the one-way platform", {0.5f, 0.5f, 0}, {0.5f, 5.5f, 0}, DiagonalMode::Never, 6, 5},
      {"a corner no cutting may not take", {4.5f, 4.5f, 0}, {6.5f, 5.5f, 0}, DiagonalMode::NoCornerCutting, 4, 3},
      {"the same corner cut", {4.5f, 4.5f, 0}, {6.5f, 5.5f, 0}, DiagonalMode::Always, 3, 1 + std::sqrt(2.0f)},
      {"open diagonal", {6.5f, 3.5f, 0}, {8.5f, 5.5f, 0}, DiagonalMode::NoCornerCutting, 3, 2 * std::sqrt(2.0f)},
  };
  Map(rows);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A centre of (4.5, 3) with 9 by 6 cells covers x 0 to 8 and y 0 to 5, exactly the map drawn
    // above.
    GridGraph& g = Graph({4.5f, 3}, 9, 6, c.mode);
    answers.clear();
    Request(c.from, c.to);
    ASSERT_EQ(Answer(), 1);
    const Path& p = answers.front();
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.waypoints.size(), c.waypoints);
    EXPECT_NEAR(Length(p, g), c.length, 1e-4f);
    // The path starts at the centre of the start's cell but ends at the requested point itself, so
    // the two ends are compared differently.
    EXPECT_EQ(p.waypoints.front().x, std::floor(c.from.x) + 0.5f);
    EXPECT_EQ(p.waypoints.back().x, c.to.x);
    EXPECT_EQ(p.waypoints.back().y, c.to.y);
    // The old graph has to go before the next case: two graphs over the same cells would both hold
    // the points, and the one with the earlier diagonal rule could answer.
    world.Destroy(g.gameObject());
    world.Tick();
  }
}

// The shortest length between two cells by a plain Dijkstra over the graph's own rules.
float ShortestLength(const GridGraph& g, Cell from, Cell to) {
  const int w = g.scannedWidth(), n = w * g.scannedHeight();
  std::vector<float> d(n, std::numeric_limits<float>::infinity());
  std::vector<bool> done(n, false);
  d[g.Index(from)] = 0;
  for (;;) {
    int best = -1;
    // A linear scan for the nearest open cell replaces a priority queue. It is slow, but simple
    // enough to serve as a reference for a grid of 1,200 cells.
    for (int i = 0; i < n; ++i)
      if (!done[i] && std::isfinite(d[i]) && (best < 0 || d[i] < d[best])) best = i;
    // Every cell that can be reached is done and the goal was not among them. The -1 cannot be
    // mistaken for a length.
    if (best < 0) return -1;
    if (best == g.Index(to)) return d[best];
    done[best] = true;
    const Cell c = g.CellAt(best);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Cell m{c.x + dx, c.y + dy};
        // Neighbours of a border cell lie outside the graph. They have to read as not walkable
        // here, or the index below would fall outside the distance array.
        if ((dx == 0 && dy == 0) || !g.Walkable(m)) continue;
        if (dx != 0 && dy != 0) {
          if (g.diagonals == DiagonalMode::Never) continue;
          if (g.diagonals == DiagonalMode::NoCornerCutting && (!g.Walkable({m.x, c.y}) || !g.Walkable({c.x, m.y})))
            continue;
        }
        // A finished cell may be offered a distance again, but it was taken in order of distance,
        // so the minimum leaves it unchanged.
        d[g.Index(m)] = std::min(d[g.Index(m)], d[best] + std::hypot(float(dx), float(dy)));
      }
  }
}

TEST_F(NavWorld, PathsThroughAClutteredLevelAreShortest) {
  std::vector<std::string> rows(30, std::string(40, '.'));
  // The first term scatters single blocks, the second builds walls in columns 5, 15, 25 and 35
  // with gaps in text rows 3, 15 and 27. The scatter can fill a gap: column 15, row 3 gives 105 +
  // 39 = 144, which divides by 9. The formula is fixed, so every run gets the same level.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x * 7 + y * 13) % 9 == 0 || (x % 10 == 5 && y % 12 != 3)) rows[y][x] = '#';
  const std::pair<Cell, Cell> trips[] = {{{1, 1}, {38, 28}}, {{38, 1}, {2, 27}}, {{12, 14}, {33, 2}}};
  // The ends are cleared so that no trip starts or stops on a block and gets moved to another
  // cell. Row 29 - y undoes the flip made when the map is built.
  for (const auto& [from, to] : trips) rows[29 - from.y][from.x] = rows[29 - to.y][to.x] = '.';
  Map(rows);
  for (DiagonalMode mode : {DiagonalMode::Never, DiagonalMode::NoCornerCutting, DiagonalMode::Always}) {
    GridGraph& g = Graph({20, 15}, 40, 30, mode);
    for (const auto& [from, to] : trips) {
      SCOPED_TRACE(testing::Message() << int(mode) << " from " << from.x << "," << from.y);
      ASSERT_TRUE(g.Walkable(from) && g.Walkable(to));
      answers.clear();
      Request({from.x + 0.5f, from.y + 0.5f, 0}, {to.x + 0.5f, to.y + 0.5f, 0});
      ASSERT_EQ(Answer(), 1);
      ASSERT_EQ(answers[0].error, "");
      // Only lengths are compared, because several different paths can be equally short. The
      // tolerance allows for float sums added up in a different order.
      EXPECT_NEAR(Length(answers[0], g), ShortestLength(g, from, to), 1e-3f);
    }
    world.Destroy(g.gameObject());
    world.Tick();
  }
}

TEST_F(NavWorld, BlockedEndsSnapAndBadRequestsGetAReason) {
  Map({
      "#######...",
      "#######...",
      "#######...",
      "#######...",
      "..........",
  });
  Graph({5, 2.5f}, 10, 5);
  // Cell (1, 3) lies three cells above the free bottom row and still snaps to it. The start at (1,
  // 4) in the table below is one cell further away and is refused.
  Request({1.5f, 3.5f, 0}, {9.5f, 0.5f, 0});  // two cells inside the block: the cell below is free
  ASSERT_EQ(Answer(), 1);
  ASSERT_EQ(answers[0].error, "");
  EXPECT_EQ(answers[0].waypoints.front().y, 0.5f) << "the start moved to the nearest free cell";
  answers.clear();
  Request({9.5f, 0.5f, 0}, {2.5f, 3.5f, 0});
  ASSERT_EQ(Answer(), 1);
  EXPECT_EQ(answers[0].waypoints.back().x, 2.5f);
  EXPECT_EQ(answers[0].waypoints.back().y, 0.5f) << "a moved end is its new cell's centre";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Vec3 from, to;
    const char* error;
  } bad[] = {
      {{1.5f, 4.5f, 0}, {9.5f, 0.5f, 0}, "the start is blocked"},  // four cells deep
      {{0.5f, 0.5f, 0}, {40, 0.5f, 0}, "no graph holds both points"},
      {{0.5f, 0.5f, 0}, {nan, 0.5f, 0}, "a point is not finite"},
  };
  for (const auto& b : bad) {
    answers.clear();
    Request(b.from, b.to);
    // The list was cleared just before the request and no tick has run since, so an entry here
    // could only come from inside the call.
    EXPECT_TRUE(answers.empty()) << "never inside RequestPath";
    ASSERT_EQ(Answer(), 1);
    EXPECT_EQ(answers[0].error, b.error);
    EXPECT_TRUE(answers[0].waypoints.empty());
  }
}

TEST_F(NavWorld, UnreachableEndsStopAtTheLimitAndLongSearchesSpreadOverSteps) {
  // An enclosed cell far from the start in a big open graph.
  Map({"###", "#.#", "###"}, {150, 150});
  GridGraph& g = Graph({100, 100}, 200, 200);
  nav.nodeBudget = 1000;
  nav.requestLimit = 5000;
  Request({0.5f, 0.5f, 0}, {151.5f, 151.5f, 0});
  EXPECT_EQ(Answer(), 5) << "five steps of 1,000 cells, then the limit";
  EXPECT_EQ(answers[0].error, "no path within the limit of 5000 cells");

  // Within the budget an enclosed start finds no route at once.
  answers.clear();
  // The search starts in the single enclosed cell and runs out of cells after one, far below both
  // the budget and the limit, so the reason differs from the one above.
  Request({151.5f, 151.5f, 0}, {0.5f, 0.5f, 0});
  EXPECT_EQ(Answer(), 1);
  EXPECT_EQ(answers[0].error, "no route");

  // 150 cells along the bottom row with 60 expansions a step: answered some steps later, even
  // when the graph moves meanwhile (the search starts again on the moved graph).
  nav.nodeBudget = 60;
  answers.clear();
  Request({0.5f, 0.5f, 0}, {150.5f, 0.5f, 0});
  world.Tick();
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(requester.IsFinished());
  // The move comes after one step of searching, with the answer still pending. Both ends remain
  // inside the moved graph, so the request can still succeed.
  g.MoveBy(-1, -1);
  const int steps = Answer(20);
  // The steps are counted from the move. At 60 expansions a step, a goal 150 cells away cannot be
  // reached in the first one.
  EXPECT_GT(steps, 1);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].error, "");
  EXPECT_EQ(answers[0].waypoints.size(), 151u);
  EXPECT_NEAR(Length(answers[0], g), 150, 1e-3f);
  EXPECT_TRUE(requester.IsFinished());
}

TEST_F(NavWorld, NoCallbackAfterCancelReplaceDisableOrDestroy) {
  Graph({0, 0}, 20, 20);
  int first = 0;
  requester.RequestPath({0, 0, 0}, {3, 3, 0}, [&](const Path&) { ++first; });
  requester.Cancel();
  EXPECT_TRUE(requester.IsFinished());
  // Several ticks are run, since a callback that was merely delayed would not show after one.
  world.Tick(3);
  EXPECT_EQ(first, 0);

  requester.RequestPath({0, 0, 0}, {3, 3, 0}, [&](const Path&) { ++first; });
  Request({0, 0, 0}, {4, 4, 0});  // replaces it
  world.Tick(3);
  EXPECT_EQ(first, 0);
  ASSERT_EQ(answers.size(), 1u);

  Request({0, 0, 0}, {4, 4, 0});
  // The requester is switched off and on with no tick between, so the drop has to happen at the
  // disable itself and not at a later update.
  requester.SetEnabled(false);
  requester.SetEnabled(true);
  world.Tick(3);
  EXPECT_EQ(answers.size(), 1u) << "a disable drops the request, even once enabled again";

  Request({0, 0, 0}, {4, 4, 0});
  requester.gameObject().SetActive(false);  // pooled
  world.Tick(3);
  requester.gameObject().SetActive(true);
  world.Tick(3);
  EXPECT_EQ(answers.size(), 1u);

  Request({0, 0, 0}, {4, 4, 0});
  // This case comes last because the requester reference must not be used once its object is
  // destroyed. The queue is checked too, so the dead requester leaves no entry behind.
  world.Destroy(requester.gameObject());
  world.Tick(3);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(nav.queued(), 0u);
}

TEST_F(NavWorld, AMovedGraphEqualsAFullScanAtItsNewCentre) {
  std::vector<std::string> rows(40, std::string(60, '.'));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if ((x * 7 + y * 13) % 11 == 0 || (x == 30 && y > 5)) rows[y][x] = (x + y) % 5 ? '#' : '=';
  Map(rows, {-20, -15});
  for (int clearance : {0, 1}) {
    SCOPED_TRACE(clearance);
    GridGraph& moved = Graph({-2.5f, 1}, 16, 12);
    // The graph has already scanned when the helper returns, so a changed clearance takes effect
    // only through another scan.
    moved.clearance = clearance;
    moved.Scan();
    GameObject& target = world.CreateObject("Target");
    auto& mover = moved.gameObject().AddComponent<GraphMover>();
    mover.graph = moved.HandleAs<GridGraph>();
    mover.target = target.handle();
    target.SetPosition(Vec3(1.5f, 1, 0));  // four cells off: stays
    world.Tick();
    EXPECT_EQ(moved.center.x, -2.5f);
    // The offsets are 9.7 and -5.5, which become moves of 10 and -6 whole cells. The centre
    // therefore goes from (-2.5, 1) to (7.5, -5) and keeps its half cell in x. The old and new
    // areas share 6 by 6 cells, so the comparison below covers both earlier cells and new ones.
    target.SetPosition(Vec3(7.2f, -4.5f, 0));  // ten and six cells off: moves onto it
    world.Tick();
    EXPECT_EQ(moved.center.x, 7.5f);
    EXPECT_EQ(moved.center.y, -5);

    GridGraph& fresh = Graph(moved.center, 16, 12);
    fresh.clearance = clearance;
    fresh.Scan();
    // The origins must agree first, as the walkable arrays can be compared entry by entry only
    // when both start at the same cell.
    EXPECT_EQ(moved.origin(), fresh.origin());
    EXPECT_EQ(moved.walkable(), fresh.walkable());
    // The mover and its target go as well, so the second clearance starts with only its own graph
    // in the world.
    world.Destroy(moved.gameObject());
    world.Destroy(fresh.gameObject());
    world.Destroy(target);
    world.Tick();
  }
}

TEST_F(NavWorld, CollidersOnTheObstacleLayersBlockTheCellsTheyOverlap) {
  physics::PhysicsService::Of(world);
  const auto box = [&](Vec2 at, Vec2 size, int layer, bool trigger) {
    GameObject& o = world.CreateObject("Box");
    o.SetLayer(layer);
    o.SetPosition(Vec3(at.x, at.y, 0));
    auto& c = o.AddComponent<physics::BoxCollider2D>();
    c.SetSize(size);
    c.isTrigger = trigger;
  };
  // The position is the box's centre: (4, 1) with size 2 spans x 3 to 5 and y 0 to 2.
  box({4, 1}, {2, 2}, 5, false);        // covers cells x 3..4, y 0..1
  box({1, 3}, {1, 1}, 5, true);         // a trigger: passable
  box({6.5f, 3.5f}, {1, 1}, 6, false);  // another layer
  box({6, 6}, {2, 2}, 5, false);        // cells x 5..6, y 5..6 exactly: their neighbours stay free
  world.Tick();
  GridGraph& g = Graph({4, 4}, 8, 8);
  // The layers are set after the graph's first scan, so the colliders count only from the scan
  // that follows.
  g.obstacleLayers = physics::LayerBit(5);
  g.Scan();
  for (Cell c : {Cell{3, 0}, Cell{4, 0}, Cell{3, 1}, Cell{4, 1}, Cell{5, 5}, Cell{6, 6}})
    EXPECT_FALSE(g.Walkable(c)) << c.x << "," << c.y;
  // The first three cells border the first box and the last three touch the exact-fit box only
  // along an edge. Cell (0, 2) is overlapped by the trigger and (6, 3) by the box on layer 6, so
  // these two check the filters.
  for (Cell c : {Cell{2, 0}, Cell{5, 1}, Cell{3, 2}, Cell{0, 2}, Cell{6, 3}, Cell{4, 5}, Cell{7, 6}, Cell{5, 7}})
    EXPECT_TRUE(g.Walkable(c)) << c.x << "," << c.y;
}

TEST_F(NavWorld, CellsAreTakenByFloorForNegativePoints) {
  Map({"#", "."}, {-1, -1});  // solid at (-1, 0), free at (-1, -1)
  GridGraph& g = Graph({0, 0}, 4, 4);
  EXPECT_FALSE(g.Walkable({-1, 0}));
  EXPECT_TRUE(g.Walkable({-1, -1}));
  EXPECT_TRUE(g.Walkable({0, 0}));
  Request({-0.4f, -0.6f, 0}, {1.5f, 1.5f, 0});  // (int)(x + 0.5) would say cell (0, 0)
  ASSERT_EQ(Answer(), 1);
  // Floor puts (-0.4, -0.6) in cell (-1, -1), whose centre is (-0.5, -0.5). Rounding towards zero
  // would give a start at (0.5, 0.5).
  EXPECT_EQ(answers[0].waypoints.front().x, -0.5f);
  EXPECT_EQ(answers[0].waypoints.front().y, -0.5f);
}

}  // namespace

// A request without a callback keeps its answer for TakePath: the same path the callback gets,
// only for the request it names, once, and never after a newer request or a cancel.
TEST_F(NavWorld, KeptAnswersMatchTheCallbackAndGoOnlyToTheirRequest) {
  Graph({0, 0}, 20, 20);
  // A second requester lets the kept answer and the callback answer be pending together, since one
  // requester holds only its newest request.
  PathRequester& kept = world.CreateObject("Kept").AddComponent<PathRequester>();
  Path taken;
  taken.waypoints.assign(3, Vec3{9, 9, 9});  // stale contents must not survive a take
  const std::uint64_t replaced = kept.RequestPath({0, 0, 0}, {2, 2, 0});
  const std::uint64_t id = kept.RequestPath({0, 0, 0}, {4, 4, 0});
  Request({0, 0, 0}, {4, 4, 0});
  EXPECT_FALSE(kept.TakePath(id, taken)) << "not answered yet";
  // This waits for the other requester's callback. The kept request was made earlier for the same
  // two points, and the checks below rely on it being answered by then too.
  ASSERT_GT(Answer(), 0);
  EXPECT_FALSE(kept.TakePath(replaced, taken));
  EXPECT_FALSE(kept.TakePath(0, taken));
  ASSERT_TRUE(kept.TakePath(id, taken));
  EXPECT_TRUE(taken.error.empty());
  EXPECT_EQ(taken.waypoints, answers.front().waypoints);
  EXPECT_FALSE(kept.TakePath(id, taken)) << "taken once";

  const std::uint64_t cancelled = kept.RequestPath({0, 0, 0}, {3, 3, 0});
  // The ticks let the answer arrive before the cancel, so this checks that a finished answer is
  // dropped and not just a waiting search.
  world.Tick(3);
  kept.Cancel();
  EXPECT_FALSE(kept.TakePath(cancelled, taken));

  const std::uint64_t outside = kept.RequestPath({0, 0, 0}, {400, 0, 0});
  world.Tick(2);
  // A failed request also counts as answered: the take succeeds and the reason is in the path. The
  // waypoints of the earlier take have to be cleared by it.
  ASSERT_TRUE(kept.TakePath(outside, taken));
  EXPECT_EQ(taken.error, "no graph holds both points");
  EXPECT_TRUE(taken.waypoints.empty());
  EXPECT_EQ(nav.queued(), 0u);
}
