/*
 * Checks that PhysicsWorld's ray, circle, box and point queries give the right colliders, in the
 * right order, whichever way the world stores the bodies. One fixed scene is built afresh for each
 * test and placement, and hits are turned into names through their serials, so expected results
 * read as lists. The remaining tests compare two routes to the same answer: one pass against two
 * queries, a batch against single calls, static ground against the same ground made kinematic.
 * Those comparisons use exact fields or printed values, so a change of order or a small numeric
 * drift fails them. Scene order, fixed seeds and restored body types matter, since later checks
 * build on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

// Layer numbers, not masks: a filter needs LayerBit(kGround), while a collider takes the number
// itself.
constexpr int kGround = 3;

// Takes the shape by value and moves it in, so a box list or chain passed as a temporary is not
// copied again. Fields not set here keep ColliderDef's defaults.
ColliderDef Def(ColliderShape shape, int layer = 0, bool trigger = false) {
  ColliderDef d;
  d.shape = std::move(shape);
  d.layer = layer;
  d.isTrigger = trigger;
  return d;
}

BodyDef StaticAt(Vec2 at) {
  BodyDef d;
  d.type = BodyType::Static;
  d.position = at;
  return d;
}

// Leaves includeQueryOnly at its default; tests that vary it set it on the returned filter.
QueryFilter Filter(LayerMask layers, bool triggers = true, bool inside = false) {
  QueryFilter f;
  f.layers = layers;
  f.includeTriggers = triggers;
  f.hitStartInside = inside;
  return f;
}
constexpr int kEntity = 8;

// How the scene's bodies are held: all simulated, all query-only (outside Box2D's broad phase),
// or every other one query-only. Every query answers the same in all three.
enum class Placement { Simulated, QueryOnly, Mixed };

// A fixed scene of named static colliders that every query case runs against.
class QueryScene : public ::testing::TestWithParam<Placement> {
 protected:
  // Runs before each test in each placement, so a test may add to the scene without touching the
  // others. The order decides ties: the twins meet a ray along y = 0 at the same x = 11.5, and
  // twinLow comes first only because it was created first.
  void SetUp() override {
    // Created in this order, so serials rise down the list.
    Box("wall5", {5, 0}, {1, 1}, kGround);
    // The sizes are full widths: this box spans x 7.5 to 8.5, the wall before it 4.5 to 5.5 and
    // the sensor 2.5 to 3.5. The expected lists below rest on these edges.
    Box("enemy8", {8, 0}, {1, 1}, kEntity);
    Box("sensor3", {3, 0}, {1, 1}, kEntity, true);
    Box("twinLow", {12, -0.25f}, {1, 0.5f}, kGround);  // equal distance to twinHigh
    Box("twinHigh", {12, 0.25f}, {1, 0.5f}, kGround);
    // Spans x -6 to -4, and the wall after it -10 to -8, so a ray going left from x = -1 meets the
    // circle first.
    Circle("negCircle", {-5, -5}, 1, kEntity);
    Box("negWall", {-9, -5}, {2, 2}, kGround);
  }

  void Box(const std::string& name, Vec2 at, Vec2 size, int layer, bool trigger = false) {
    Add(name, at, Def(BoxShape{size}, layer, trigger));
  }
  void Circle(const std::string& name, Vec2 at, float r, int layer) {
    Add(name, at, Def(CircleShape{r}, layer));
  }
  // Under Mixed the count of names so far picks the placement: enemy8 is added when one name is
  // held, so it is query-only, as are twinLow and negCircle. That puts the twins on different
  // sides, so their tie is settled across both stores. The name is recorded last because the count
  // must still be the collider's index when the body is made.
  void Add(const std::string& name, Vec2 at, const ColliderDef& def) {
    BodyDef body = StaticAt(at);
    body.queryOnly = GetParam() == Placement::QueryOnly || (GetParam() == Placement::Mixed && names.size() % 2 == 1);
    const BodyId b = world.CreateBody(body);
    const ColliderId c = world.AddCollider(b, def);
    ASSERT_TRUE(c);
    names[world.GetSerial(c)] = name;
  }
  // Keeps the order of the hits. A serial that was never recorded yields an empty name, which
  // shows up as a mismatch in the comparison.
  std::vector<std::string> Names(const std::vector<QueryHit>& hits) {
    std::vector<std::string> out;
    for (const QueryHit& h : hits) out.push_back(names[h.serial]);
    return out;
  }

  PhysicsWorld world;
  // Keyed by collider serial, which each hit carries. Its size also drives the Mixed placement in
  // Add.
  std::map<std::uint64_t, std::string> names;
};

enum class Kind { Ray, RayAll, CircleCast, OverlapCircle, OverlapBox, OverlapPoint };

// One row layout serves all kinds, so some fields change meaning: OverlapCircle reads its radius
// from length, OverlapBox its size from dir, and OverlapPoint uses neither.
struct QueryCase {
  const char* what;
  Kind kind;
  Vec2 origin;
  Vec2 dir;  // cast direction, or box size for OverlapBox
  float length;  // cast distance, or radius
  QueryFilter filter;
  std::vector<std::string> expected;
};

// The rows follow from the scene's edges. A circle of radius 0.3 starting at x = 3.2 is already in
// the sensor, touches the wall when its centre is at 4.2 and the enemy at 7.2; it stops at 10.2,
// short of the twins at 11.5. An overlap circle at 6.6 is 0.9 from the enemy and 1.1 from the
// wall, so the enemy leads though it was created later.
TEST_P(QueryScene, QueriesReturnHitsInDistanceThenCreationOrder) {
  const LayerMask all = kAllLayers;
  const LayerMask ground = LayerBit(kGround);
  const QueryFilter noTriggers = Filter(all, false);
  const QueryFilter inside = Filter(all, true, true);
  const std::vector<QueryCase> cases = {
      {"nearest ray hits the sensor first", Kind::Ray, {0, 0}, {1, 0}, 20, {}, {"sensor3"}},
      {"nearest ray without triggers", Kind::Ray, {0, 0}, {1, 0}, 20, noTriggers, {"wall5"}},
      {"ray all, sorted", Kind::RayAll, {0, 0}, {1, 0}, 20, {},
       {"sensor3", "wall5", "enemy8", "twinLow", "twinHigh"}},
      {"ray all, ground mask", Kind::RayAll, {0, 0}, {1, 0}, 20, Filter(ground),
       {"wall5", "twinLow", "twinHigh"}},
      {"ray stops at its length", Kind::RayAll, {0, 0}, {1, 0}, 4.4f, {}, {"sensor3"}},
      {"ray starting inside misses that collider", Kind::RayAll, {5, 0}, {1, 0}, 5, {},
       {"enemy8"}},
      {"ray starting inside counts it when asked", Kind::RayAll, {5, 0}, {1, 0}, 5, inside,
       {"wall5", "enemy8"}},
      {"ray towards negative x", Kind::RayAll, {-1, -5}, {-1, 0}, 20, {},
       {"negCircle", "negWall"}},
      {"ray with no length", Kind::RayAll, {0, 0}, {1, 0}, 0, {}, {}},
      {"circle cast: start overlap first, then along the path", Kind::CircleCast, {3.2f, 0},
       {1, 0}, 7, {}, {"sensor3", "wall5", "enemy8"}},
      {"circle cast of length 0 is an overlap", Kind::CircleCast, {5.6f, 0}, {1, 0}, 0, {},
       {"wall5"}},
      {"circle cast grazing the twins", Kind::CircleCast, {12, 3}, {0, -1}, 10, {},
       {"twinHigh", "twinLow"}},
      {"circle cast without triggers", Kind::CircleCast, {0, 0}, {1, 0}, 10, noTriggers,
       {"wall5", "enemy8"}},
      {"overlap circle orders by distance to the centre", Kind::OverlapCircle, {6.6f, 0}, {}, 1.2f,
       {}, {"enemy8", "wall5"}},
      {"overlap circle, entity mask", Kind::OverlapCircle, {4, 0}, {}, 1.5f,
       Filter(LayerBit(kEntity)), {"sensor3"}},
      {"overlap circle at negative coordinates", Kind::OverlapCircle, {-6.5f, -5}, {}, 1.6f, {},
       {"negCircle", "negWall"}},
      {"overlap box", Kind::OverlapBox, {12, 0}, {0.5f, 2}, 0, {}, {"twinLow", "twinHigh"}},
      {"overlap box just short of the wall", Kind::OverlapBox, {3.9f, 0}, {0.15f, 0.2f}, 0,
       noTriggers, {}},
      {"overlap point inside", Kind::OverlapPoint, {-9.5f, -5.5f}, {}, 0, {}, {"negWall"}},
      {"overlap point in empty space", Kind::OverlapPoint, {0, 0}, {}, 0, {}, {}},
  };
  // The filling forms write into one buffer that still holds the last case's hits.
  std::vector<QueryHit> reused;
  for (const QueryCase& c : cases) {
    std::vector<QueryHit> hits;
    switch (c.kind) {
      case Kind::Ray:
        // The nearest hit becomes a list of none or one, so the shared comparison after the switch
        // serves this kind too.
        if (auto h = world.Raycast(c.origin, c.dir, c.length, c.filter)) hits.push_back(*h);
        break;
      case Kind::RayAll:
        hits = world.RaycastAll(c.origin, c.dir, c.length, c.filter);
        // If the filling form appended instead of replacing, the names left from an earlier case
        // would make this list longer than the returned one.
        world.RaycastAll(c.origin, c.dir, c.length, c.filter, reused);
        EXPECT_EQ(Names(reused), Names(hits)) << c.what;
        break;
      case Kind::CircleCast:
        // All sweeps in the table use radius 0.3; length is taken by the distance here.
        hits = world.CircleCastAll(c.origin, 0.3f, c.dir, c.length, c.filter);
        break;
      case Kind::OverlapCircle: hits = world.OverlapCircleAll(c.origin, c.length, c.filter); break;
      case Kind::OverlapBox:
        hits = world.OverlapBoxAll(c.origin, c.dir, 0, c.filter);
        world.OverlapBoxAll(c.origin, c.dir, 0, c.filter, reused);
        EXPECT_EQ(Names(reused), Names(hits)) << c.what;
        // With a predicate that accepts whatever it is asked about, the yes-or-no form must agree
        // with whether the full list has any hit.
        EXPECT_EQ(world.AnyOverlapBox(c.origin, c.dir, 0, c.filter, [](std::uint64_t) { return true; }), !hits.empty())
            << c.what;
        break;
      case Kind::OverlapPoint: hits = world.OverlapPointAll(c.origin, c.filter); break;
    }
    EXPECT_EQ(Names(hits), c.expected) << c.what;
  }
}

// The yes-or-no box overlap asks once per collider it meets and stops at the first yes.
TEST_P(QueryScene, AnyOverlapStopsAtTheFirstAcceptedCollider) {
  // The box used below covers x 11.75 to 12.25 and meets both twins, so two calls are the most
  // that can happen.
  struct Case {
    int acceptAt;  // the call that says yes; 0: none does
    bool found;
    int calls;
  };
  for (const Case& c : {Case{0, false, 2}, Case{1, true, 1}, Case{2, true, 2}}) {
    int calls = 0;
    // The counter goes up before the comparison, so the first call is number 1 and acceptAt 0
    // never matches: both twins are asked and the answer is no. With acceptAt 1 the second twin
    // must not be asked at all.
    const bool found = world.AnyOverlapBox({12, 0}, {0.5f, 2}, 0, {}, [&](std::uint64_t) { return ++calls == c.acceptAt; });
    EXPECT_EQ(found, c.found) << c.acceptAt;
    EXPECT_EQ(calls, c.calls) << c.acceptAt;
  }
  // A box of zero width is answered with no, even though it lies across the twins and the
  // predicate would accept them.
  EXPECT_FALSE(world.AnyOverlapBox({12, 0}, {0, 2}, 0, {}, [](std::uint64_t) { return true; })) << "no box";
}

// The one-pass sweep and end overlap answer exactly what the two queries answer, field for
// field, over boxes, circles, a chain, a collider of several boxes, triggers and masks.
TEST_P(QueryScene, CastAndEndOverlapInOnePassMatchTheTwoQueries) {
  // These three stand at y = 5, clear of the named scene. Seven names are held by now, so under
  // Mixed the chain and the ball are query-only and the boxes simulated.
  Add("chain", {0, 5}, Def(EdgeShape{{{-2, 0}, {0, 0.4f}, {2, 0}}}, kGround));
  Add("boxes", {6, 5}, Def(BoxListShape{{{{0, 0}, {1, 1}}, {{1, 0}, {1, 1}}, {{3, 0.5f}, {0.5f, 0.5f}}}}, kGround));
  Add("ball", {8.4f, 5}, Def(CircleShape{0.3f}, kEntity, true));
  // The expected end overlaps are written out by hand, so the test still fails if the one-pass
  // form and the single queries go wrong in the same way.
  struct Sweep {
    Vec2 from, to;
    float radius;
    QueryFilter filter;
    std::vector<std::string> endsIn;  // what the circle overlaps where it stops
  };
  const std::vector<Sweep> sweeps = {
      {{0, 0}, {8.2f, 0}, 0.3f, {}, {"enemy8"}},                          // sensor, wall and enemy
      {{3.2f, 0}, {3.4f, 0.1f}, 0.2f, {}, {"sensor3"}},                   // inside the sensor
      {{4.2f, 0}, {4.45f, 0}, 0.1f, {}, {"wall5"}},                       // ends at the wall
      {{12, 3}, {12, -3}, 0.25f, {}, {}},                                 // past the twins
      {{-2, 5.6f}, {3, 5.2f}, 0.3f, {}, {}},                              // along the chain
      {{4, 5}, {8.5f, 5}, 0.2f, Filter(LayerBit(kGround)), {}},           // the ball masked out
      {{4, 5}, {8.5f, 5}, 0.2f, Filter(kAllLayers, false), {}},           // no triggers
      {{4, 5}, {8.5f, 5}, 0.2f, {}, {"ball"}},
      {{-7, -3}, {-5, -5}, 0.5f, {}, {"negCircle"}},                      // ends inside the circle
      {{20, 20}, {21, 21}, 0.3f, {}, {}},                                 // nothing there
  };
  // Floats are compared exactly: the one-pass and batched forms must reach the same values as the
  // single queries, not merely close ones. Size is checked first, so the loop can index both
  // lists.
  const auto same = [](const std::vector<QueryHit>& a, const std::vector<QueryHit>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].collider != b[i].collider || a[i].serial != b[i].serial || a[i].point != b[i].point ||
          a[i].normal != b[i].normal || a[i].distance != b[i].distance)
        return false;
    return true;
  };
  for (const Sweep& s : sweeps) {
    const Vec2 path = s.to - s.from;
    const float length = path.Length();
    std::vector<QueryHit> cast, atEnd;
    // The end point is passed on its own beside path and length; here it is the point where the
    // sweep stops.
    world.CircleCastAndOverlap(s.from, s.radius, path, length, s.to, s.filter, cast, atEnd);
    const auto wantCast = world.CircleCastAll(s.from, s.radius, path, length, s.filter);
    const auto wantEnd = world.OverlapCircleAll(s.to, s.radius, s.filter);
    EXPECT_TRUE(same(cast, wantCast)) << s.from.x << "," << s.from.y << ": " << ::testing::PrintToString(Names(cast));
    EXPECT_TRUE(same(atEnd, wantEnd)) << s.from.x << "," << s.from.y << ": " << ::testing::PrintToString(Names(atEnd));
    EXPECT_EQ(Names(atEnd), s.endsIn) << s.from.x << "," << s.from.y;
  }

  // The whole table as one batch, each circle swept and then only looked at where it ends:
  // every range holds what the single queries answer.
  std::vector<CircleQuery> batch;
  // Gives twenty queries: the ten sweeps, then the same ten with only the end looked at.
  for (const bool sweep : {true, false})
    for (const Sweep& s : sweeps) batch.push_back({s.from, s.to, s.radius, sweep, s.filter});
  // Both buffers start with a stale element. Were they appended to, there would be 21 ranges for
  // 20 queries and the first range would not begin at 0.
  std::vector<QueryHit> hits{QueryHit{}};
  std::vector<CircleQueryRange> ranges{CircleQueryRange{}};
  world.CircleQueries(batch, hits, ranges);
  ASSERT_EQ(ranges.size(), batch.size());
  // Ranges must lie end to end in query order: each begins where the previous one ended, and the
  // last ends at the size of hits, so no hit is left outside a range.
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const CircleQuery& q = batch[i];
    // From begin to split are the hits along the sweep, from split to end those where the circle
    // stops. Without a sweep the first part is empty.
    const CircleQueryRange r = ranges[i];
    EXPECT_EQ(r.begin, next) << i;
    // Stops the test here on a bad range, since the iterators built from it below would otherwise
    // run outside hits.
    ASSERT_TRUE(r.begin <= r.split && r.split <= r.end && r.end <= hits.size()) << i;
    next = r.end;
    const Vec2 path = q.end - q.origin;
    const auto wantCast = q.sweep ? world.CircleCastAll(q.origin, q.radius, path, path.Length(), q.filter) : std::vector<QueryHit>{};
    EXPECT_TRUE(same({hits.begin() + r.begin, hits.begin() + r.split}, wantCast)) << i;
    EXPECT_TRUE(same({hits.begin() + r.split, hits.begin() + r.end}, world.OverlapCircleAll(q.end, q.radius, q.filter))) << i;
  }
  EXPECT_EQ(next, hits.size());
}

TEST_P(QueryScene, HitsCarryPointNormalAndDistance) {
  // The direction has length 2 on purpose: the distance must come out as 4.5 in world units, not
  // 2.25 as a multiple of the vector. The ground mask skips the sensor that stands nearer.
  const auto ray = world.Raycast({0, 0}, {2, 0}, 20, Filter(LayerBit(kGround)));
  ASSERT_TRUE(ray);
  EXPECT_NEAR(ray->distance, 4.5f, 0.02f);
  EXPECT_NEAR(ray->point.x, 4.5f, 0.02f);
  EXPECT_NEAR(ray->normal.x, -1, 1e-4f);

  // For a sweep, distance is how far the centre travels and point is where the surfaces meet: with
  // radius 0.5 the centre stops at 4.0 while the contact is on the wall's face at 4.5. The normal
  // points back against the motion.
  const auto cast = world.CircleCastAll({0, 0}, 0.5f, {1, 0}, 10, Filter(LayerBit(kGround)));
  ASSERT_FALSE(cast.empty());
  EXPECT_NEAR(cast[0].distance, 4.0f, 0.03f);
  EXPECT_NEAR(cast[0].point.x, 4.5f, 0.03f);
  EXPECT_LT(cast[0].normal.x, -0.99f);

  // The top of negCircle is at y = -4, four below the start.
  const auto down = world.Raycast({-5, 0}, {0, -1}, 10);
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->distance, 4.0f, 1e-3f);
  EXPECT_NEAR(down->normal.y, 1, 1e-4f);
}

TEST_P(QueryScene, ClosestPointOfACollider) {
  // The centre of negWall is used only to get its collider id.
  const auto hit = world.OverlapPoint({-9, -5});
  ASSERT_TRUE(hit);
  const auto outside = world.ClosestPoint(hit->collider, {-5, -5});
  ASSERT_TRUE(outside);
  EXPECT_NEAR(outside->x, -8.0f, 0.02f);
  EXPECT_NEAR(outside->y, -5.0f, 1e-4f);
  // A point already inside comes back unchanged, hence the exact comparison; the point outside is
  // brought to the face at x = -8. A null id gives no point.
  const auto within = world.ClosestPoint(hit->collider, {-9.5f, -4.5f});
  ASSERT_TRUE(within);
  EXPECT_EQ(*within, (Vec2{-9.5f, -4.5f}));
  EXPECT_FALSE(world.ClosestPoint(ColliderId{}, {0, 0}));
}

// Each TEST_P above and below runs once per placement with the same expectations, so a difference
// between the stores shows up as a failure of one placement only.
INSTANTIATE_TEST_SUITE_P(Bodies, QueryScene,
                         ::testing::Values(Placement::Simulated, Placement::QueryOnly, Placement::Mixed));

// Static ground is looked up in cells by a small query and in a tree of its own by a large one;
// what moves has a tree of its own. The same ground held by kinematic bodies, which stand as
// still, is found in the moving tree: both must give the same hits, field for field, however the
// scene changes.
TEST(PhysicsQueries, StaticGroundAnswersAsTheSameGroundInTheMovingTree) {
  // A second layer for static bodies, so that a mask can take in part of the static scene or all
  // of it.
  constexpr int kPlatformLayer = 4;
  PhysicsWorld world;
  // Holds the static bodies that checkAll turns kinematic and back. Any static body added to this
  // test has to be listed here, or it would stay in the static lookup during the comparison.
  std::vector<BodyId> grounds;
  // Steps of tiles, one collider of several boxes with seams and inner corners.
  const BodyId tiles = world.CreateBody(StaticAt({0, 0}));
  grounds.push_back(tiles);
  // Tops are at 1, 2, 3 and 1 from left to right, with seams at x = 2, 4 and 6. The inner corners
  // are at (2, 1) and (4, 2), where the diagonal cases aim.
  world.AddCollider(tiles, Def(BoxListShape{{{{1, 0.5f}, {2, 1}}, {{3, 1}, {2, 2}}, {{5, 1.5f}, {2, 3}}, {{7, 0.5f}, {2, 1}}}},
                               kGround));
  const BodyId ledge = world.CreateBody(StaticAt({3, 5}));
  world.AddCollider(ledge, Def(BoxShape{{2, 0.5f}}, kPlatformLayer));
  grounds.push_back(ledge);
  const auto addStatic = [&](Vec2 at, const ColliderDef& def) {
    grounds.push_back(world.CreateBody(StaticAt(at)));
    world.AddCollider(grounds.back(), def);
  };
  addStatic({9, 3}, Def(EdgeShape{{{-1, 0}, {1, 1}}}, kGround));
  addStatic({-2, 1}, Def(CircleShape{1}, kGround, true));
  // A floor far wider than a cell list holds, and a ledge far off in negative cells.
  addStatic({0, -3}, Def(BoxShape{{400, 1}}, kGround));
  addStatic({-30, -9}, Def(BoxShape{{3, 0.5f}}, kPlatformLayer));
  // What moves: walkers on the ground, a shot, and the far body of the reference layer.
  for (const Vec2 at : {Vec2{1.5f, 1.5f}, Vec2{4.5f, 3.5f}}) {
    // The world is never stepped in this test, so the walkers stay where they are put and repeated
    // answers can be compared.
    BodyDef walker;
    walker.position = at;
    world.AddCollider(world.CreateBody(walker), Def(BoxShape{{0.5f, 1}}, kEntity));
  }
  // A query-only trigger on the ground layer: it is what makes includeQueryOnly matter for the
  // ground masks.
  BodyDef shot;
  shot.queryOnly = true;
  shot.position = {6, 3.5f};
  world.AddCollider(world.CreateBody(shot), Def(CircleShape{0.3f}, kGround, true));

  const LayerMask ground = LayerBit(kGround);
  const LayerMask entity = LayerBit(kEntity);
  enum class Q { Ray, RayAll, Cast, Circle, Box, Point, CastAndEnd };
  // As in the other table, dir is the size for Box and length the radius for Circle; Point uses
  // neither.
  struct Case {
    const char* what;
    Q kind;
    Vec2 at, dir;
    float length;
  };
  const Case cases[] = {
      {"down onto a seam", Q::RayAll, {2, 6}, {0, -1}, 8},
      {"down onto an inner corner", Q::RayAll, {4, 6}, {0, -1}, 8},
      {"diagonal into a corner", Q::RayAll, {0, 3}, {1, -1}, 6},
      {"diagonal into the next corner", Q::RayAll, {2, 4}, {1, -1}, 6},
      {"diagonal into a corner from the right", Q::RayAll, {8, 3}, {-1, -1}, 6},
      {"circle swept into a corner", Q::Cast, {0, 3.25f}, {1, -1}, 4},
      {"along a top, into a riser", Q::RayAll, {0, 1}, {1, 0}, 10},
      {"starting inside a tile", Q::RayAll, {2.5f, 0.5f}, {1, 0}, 6},
      {"first hit, up through the ledge", Q::Ray, {3, 2.5f}, {0, 1}, 6},
      {"first hit, from inside the trigger", Q::Ray, {-2, 1}, {1, 0}, 5},
      {"left across everything", Q::RayAll, {11, 2.5f}, {-1, 0}, 16},
      {"circle swept down the steps", Q::Cast, {0, 4}, {1, -0.4f}, 9},
      {"circle over a corner", Q::Circle, {4, 2}, {}, 0.6f},
      {"box across seams", Q::Box, {4, 1.5f}, {3, 1}, 0},
      {"small box over the walker's feet", Q::Box, {1.5f, 1.05f}, {0.4f, 0.2f}, 0},
      {"point on a seam", Q::Point, {2, 0.5f}, {}, 0},
      {"sweep and look where it lands", Q::CastAndEnd, {-1, 3}, {1, -0.2f}, 6},
      {"long ray down across many cells onto the far ledge", Q::RayAll, {10, 30}, {-1, -0.97f}, 60},
      {"circle wider than the cells a query looks at", Q::Circle, {2, 0}, {}, 7},
      {"box onto the wide floor", Q::Box, {-150, -2.6f}, {1, 0.5f}, 0},
      {"first hit, down onto the wide floor", Q::Ray, {120, 5}, {0, -1}, 9},
  };
  // Returns one list whatever the kind, so callers can compare without knowing it. For CastAndEnd
  // the end hits follow the sweep's hits, which means that list as a whole is not sorted by
  // distance.
  const auto run = [&](const Case& c, const QueryFilter& f) {
    std::vector<QueryHit> hits, end;
    switch (c.kind) {
      case Q::Ray:
        if (auto h = world.Raycast(c.at, c.dir, c.length, f)) hits.push_back(*h);
        break;
      case Q::RayAll: hits = world.RaycastAll(c.at, c.dir, c.length, f); break;
      case Q::Cast: hits = world.CircleCastAll(c.at, 0.25f, c.dir, c.length, f); break;
      case Q::Circle: hits = world.OverlapCircleAll(c.at, c.length, f); break;
      case Q::Box:
        hits = world.OverlapBoxAll(c.at, c.dir, 0, f);
        EXPECT_EQ(world.AnyOverlapBox(c.at, c.dir, 0, f, [](std::uint64_t) { return true; }), !hits.empty()) << c.what;
        break;
      case Q::Point: hits = world.OverlapPointAll(c.at, f); break;
      case Q::CastAndEnd:
        // The directions in the table are not unit vectors, so the end is found with the
        // normalised one: {1, -0.2} scaled by 6 directly would land beyond where the sweep stops.
        world.CircleCastAndOverlap(c.at, 0.25f, c.dir, c.length, c.at + c.dir.Normalized() * c.length, f, hits, end);
        hits.insert(hits.end(), end.begin(), end.end());
        break;
    }
    return hits;
  };
  // Text makes a failure readable and allows whole answer sets to be compared. std::to_string
  // prints six decimals, so differences below that do not count. The serial is included, so a
  // change of body type must not renumber a collider.
  const auto describe = [](const std::vector<QueryHit>& hits) {
    std::string out;
    for (const QueryHit& h : hits)
      out += "#" + std::to_string(h.serial) + " at " + std::to_string(h.point.x) + "," + std::to_string(h.point.y) +
             " n " + std::to_string(h.normal.x) + "," + std::to_string(h.normal.y) + " d " +
             std::to_string(h.distance) + "; ";
    return out;
  };
  int hitting = 0;
  // Every case with every filter, in one fixed order.
  const auto answers = [&]() {
    // Each case gives eight strings in a row, from two choices each of inside, queryOnly and
    // layers. checkAll finds the case again by dividing by eight, so another filter loop here
    // means changing that divisor too.
    std::vector<std::string> out;
    for (const Case& c : cases)
      for (const bool inside : {false, true})
        for (const bool queryOnly : {true, false})
          for (const LayerMask layers : {ground, ground | LayerBit(kPlatformLayer)}) {
            QueryFilter f = Filter(layers, true, inside);
            f.includeQueryOnly = queryOnly;
            out.push_back(describe(run(c, f)));
          }
    return out;
  };
  // Takes the answers three times: with the ground static, with it kinematic, and after turning it
  // back. The last pass shows that leaving and re-entering the static lookup loses nothing.
  const auto checkAll = [&](const char* scene) {
    const std::vector<std::string> still = answers();
    // Remembers only what was static on entry. The block is dynamic in one of the scenes and must
    // not be made static by the restoring loop; the validity test skips it once it has been
    // destroyed.
    std::vector<BodyId> turned;
    for (const BodyId b : grounds)
      if (world.IsValid(b) && world.GetType(b) == BodyType::Static) {
        world.SetType(b, BodyType::Kinematic);
        turned.push_back(b);
      }
    const std::vector<std::string> moving = answers();
    // Restored before the assertion below, which would leave the lambda early and hand the next
    // scene kinematic ground.
    for (const BodyId b : turned) world.SetType(b, BodyType::Static);
    ASSERT_EQ(still.size(), moving.size());
    for (std::size_t i = 0; i < still.size(); ++i) {
      // With eight filters a case, string 17 belongs to case 2, "diagonal into a corner".
      EXPECT_EQ(still[i], moving[i]) << scene << ": " << cases[i / 8].what;
      hitting += !still[i].empty();
    }
    EXPECT_EQ(answers(), still) << scene << ": turned back";
    for (const Case& c : cases) {
      for (const bool inside : {false, true}) {
        for (const bool queryOnly : {true, false}) {
          const auto filter = [&](LayerMask layers) {
            QueryFilter f = Filter(layers, true, inside);
            f.includeQueryOnly = queryOnly;
            return f;
          };
          // A mask that meets ground and walkers gives the two lists merged in distance, then
          // creation order.
          auto merged = run(c, filter(ground));
          // The walkers are asked for apart from the ground, so the two lists share no collider
          // and can be joined without duplicates.
          const auto walkers = run(c, filter(entity));
          merged.insert(merged.end(), walkers.begin(), walkers.end());
          // Equal distances fall back to the lower serial, which is creation order.
          std::stable_sort(merged.begin(), merged.end(), [](const QueryHit& a, const QueryHit& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.serial < b.serial;
          });
          // Each single ray gave at most one hit, so the merged list may hold two; the combined
          // query reports only the nearer.
          if (c.kind == Q::Ray && merged.size() > 1) merged.resize(1);
          // Left out because its list is two sorted lists joined together; sorting the merged list
          // would mix sweep hits with end hits.
          if (c.kind != Q::CastAndEnd) {
            EXPECT_EQ(describe(run(c, filter(ground | entity))), describe(merged)) << scene << ": " << c.what;
          }
        }
      }
    }
  };
  const auto groundAt = [&](Vec2 p) { return world.OverlapPoint(p, Filter(ground)).has_value(); };

  checkAll("as built");
  // A static body added at run time, moved, disabled, turned dynamic and back, then removed.
  const BodyId added = world.CreateBody(StaticAt({6, 4.5f}));
  world.AddCollider(added, Def(BoxShape{{1, 1}}, kGround));
  grounds.push_back(added);
  EXPECT_TRUE(groundAt({6, 4.5f}));
  checkAll("a block added");
  // The probe points are the block's old and new centres, and a box covers its centre at any
  // angle, so the turn does not affect them.
  world.SetPose(added, {3, 3.4f}, 30);
  EXPECT_FALSE(groundAt({6, 4.5f}));
  EXPECT_TRUE(groundAt({3, 3.4f}));
  checkAll("the block moved and turned");
  // checkAll also changes the body's type while it is disabled, which must not bring it back into
  // the answers.
  world.SetEnabled(added, false);
  EXPECT_FALSE(groundAt({3, 3.4f}));
  checkAll("the block disabled");
  world.SetEnabled(added, true);
  // The block now counts as moving, so checkAll leaves it alone and compares only the rest of the
  // ground around it.
  world.SetType(added, BodyType::Dynamic);
  EXPECT_TRUE(groundAt({3, 3.4f}));
  checkAll("the block moving");
  world.SetType(added, BodyType::Static);
  // The collider is looked up by a ground query, so this has to run while the block is still on
  // the ground layer. Afterwards the same mask must miss it, without the body having moved.
  world.SetLayer(world.OverlapPoint({3, 3.4f}, Filter(ground))->collider, kPlatformLayer);
  EXPECT_FALSE(groundAt({3, 3.4f}));
  checkAll("the block a platform");
  // Its id stays in grounds. The probe then uses both static layers, since the block was last a
  // platform and a ground mask alone would miss it anyway.
  world.DestroyBody(added);
  EXPECT_FALSE(world.OverlapPoint({3, 3.4f}, Filter(ground | LayerBit(kPlatformLayer))));
  checkAll("the block removed");
  // Two empty answers compare equal, so without this the test could pass while hitting nothing.
  // The count covers seven scenes of 168 answers each.
  EXPECT_GT(hitting, 200) << "the cases meet the scene";
}

TEST(PhysicsQueries, ATeleportIsSeenByQueriesAtOnce) {
  PhysicsWorld world;
  const BodyId b = world.CreateBody(BodyDef{});
  world.AddCollider(b, Def(CircleShape{0.5f}));
  // No step follows, so the queries must see the new pose from SetPose alone.
  world.SetPose(b, {40, -7}, 0);
  EXPECT_TRUE(world.OverlapPoint({40, -7}));
  EXPECT_FALSE(world.OverlapPoint({0, 0}));
}

TEST(PhysicsQueries, ABodyTheStepMovesIsFoundWhereTheStepLeftIt) {
  PhysicsWorld world;
  // The top of the floor is at y = 0, so a box one unit high comes to rest with its centre at 0.5.
  world.AddCollider(world.CreateBody(StaticAt({0, -0.5f})), Def(BoxShape{{40, 1}}, kGround));
  BodyDef faller;
  faller.position = {3, 6};
  const BodyId b = world.CreateBody(faller);
  world.AddCollider(b, Def(BoxShape{{1, 1}}, kEntity));
  const QueryFilter entity = Filter(LayerBit(kEntity));
  // Falling, at rest, and asleep: each pose is where the queries look.
  for (int step = 1; step <= 150; ++step) {
    // 150 steps of 0.02 make three seconds, enough for the fall and for the body to go to sleep,
    // which the last check confirms.
    world.Step(0.02f);
    const Vec2 at = world.GetPosition(b);
    ASSERT_TRUE(world.OverlapPoint(at, entity)) << "step " << step;
    // Starts three above the centre and should meet the top face half a unit above it, so it
    // checks the surface as well as the centre.
    const auto down = world.Raycast({at.x, at.y + 3}, {0, -1}, 10, entity);
    ASSERT_TRUE(down) << "step " << step;
    EXPECT_NEAR(down->point.y, at.y + 0.5f, 0.02f) << "step " << step;
    // With the centre below 4 the box has left its starting point well behind, so a hit there
    // would come from a stale position.
    if (at.y < 4) {
      EXPECT_FALSE(world.OverlapPoint({3, 6}, entity)) << "step " << step;
    }
  }
  EXPECT_NEAR(world.GetPosition(b).y, 0.5f, 0.05f);
  EXPECT_FALSE(world.IsAwake(b));
}

TEST(PhysicsQueries, DisabledAndRemovedCollidersAreNotHit) {
  PhysicsWorld world;
  const BodyId b = world.CreateBody(StaticAt({0, 0}));
  const ColliderId c = world.AddCollider(b, Def(BoxShape{{2, 2}}));
  EXPECT_TRUE(world.OverlapPoint({0, 0}));
  // Each switch is turned back on before the next is tried, so every miss has a single cause: the
  // collider, then the body, then removal.
  world.SetColliderEnabled(c, false);
  EXPECT_FALSE(world.OverlapPoint({0, 0}));
  world.SetColliderEnabled(c, true);
  world.SetEnabled(b, false);
  EXPECT_FALSE(world.OverlapPoint({0, 0}));
  world.SetEnabled(b, true);
  world.RemoveCollider(c);
  EXPECT_FALSE(world.IsValid(c));
  EXPECT_FALSE(world.OverlapPoint({0, 0}));
}

TEST_P(QueryScene, NonFiniteInputIsRefusedWithoutHarm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One bad value in each position: origin, length, radius, centre and size. Each query returns an
  // empty list.
  EXPECT_TRUE(world.RaycastAll({nan, 0}, {1, 0}, 10).empty());
  EXPECT_TRUE(world.RaycastAll({0, 0}, {1, 0}, inf).empty());
  EXPECT_TRUE(world.CircleCastAll({0, 0}, nan, {1, 0}, 10).empty());
  EXPECT_TRUE(world.OverlapCircleAll({0, inf}, 1).empty());
  EXPECT_TRUE(world.OverlapBoxAll({5, 0}, {nan, 1}, 0).empty());
  BodyDef d;
  const BodyId b = world.CreateBody(d);
  world.AddCollider(b, Def(CircleShape{0.5f}));
  // The bad values go through each setter before a single step, since one that got in would spread
  // to position and velocity there.
  world.SetPose(b, {nan, 0}, 0);
  world.SetVelocity(b, {0, inf});
  world.AddForce(b, {nan, nan});
  world.AddImpulse(b, {inf, 0});
  world.Step(0.02f);
  EXPECT_TRUE(std::isfinite(world.GetPosition(b).x));
  EXPECT_TRUE(std::isfinite(world.GetVelocity(b).y));
  d.position = {nan, 1};
  EXPECT_FALSE(world.CreateBody(d));
  // The scene still answers as before. A length of 6 reaches the wall at 4.5 but not the enemy at
  // 7.5.
  EXPECT_EQ(Names(world.RaycastAll({0, 0}, {1, 0}, 6)), (std::vector<std::string>{"sensor3", "wall5"}));
}

TEST(PhysicsQueries, BadShapesAreRefused) {
  PhysicsWorld world;
  const BodyId b = world.CreateBody(StaticAt({0, 0}));
  // Too few points for a polygon, then three on one line, which enclose no area. A chain of a
  // single point is refused as well.
  const std::vector<Vec2> two{{0, 0}, {1, 0}};
  const std::vector<Vec2> line{{0, 0}, {1, 1}, {2, 2}};
  const std::vector<Vec2> triangle{{0, 0}, {1, 0}, {0, 1}};
  EXPECT_FALSE(world.AddCollider(b, Def(PolygonShape{two})));
  EXPECT_FALSE(world.AddCollider(b, Def(PolygonShape{line})));
  EXPECT_FALSE(world.AddCollider(b, Def(EdgeShape{{{0, 0}}})));
  // The same body accepts a good shape after the refusals, so a refused one leaves it usable.
  EXPECT_TRUE(world.AddCollider(b, Def(PolygonShape{triangle})));
  const std::vector<Vec2> chain{{0, -3}, {4, -3}, {4, 0}};
  EXPECT_TRUE(world.AddCollider(b, Def(EdgeShape{chain})));
  // At x = 2 the triangle, which ends at x = 1, is out of the way; the hit is on the chain's lower
  // segment at y = -3.
  EXPECT_TRUE(world.Raycast({2, 0}, {0, -1}, 5));
}

// A crowd of moving bodies on tiled ground, and a batch of shots among them, many close
// together and some in the same spot: the batch shares walks of the broad phase between
// neighbours, and every range must still hold, field for field, what the single queries give.
TEST(PhysicsQueries, ABatchOfNearbyCirclesAnswersAsTheSingleQueries) {
  PhysicsWorld world;
  world.AddCollider(world.CreateBody(StaticAt({0, 0})),
                    Def(BoxListShape{{{{0, -1}, {80, 2}}, {{-10, 3}, {6, 0.5f}}, {{12, 4}, {8, 0.5f}}}}, kGround));
  std::uint32_t seed = 7;
  // A fixed seed makes each run build the same crowd. The top 24 bits of the state, divided by
  // 2^24, give a fraction from 0 up to but not including 1, which a float holds exactly: half way,
  // next(-6, 6) returns 0. The unsigned multiplication wraps by definition.
  const auto next = [&seed](float low, float high) {
    seed = seed * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 120; ++i) {
    BodyDef walker;
    // Draws inside braces are evaluated left to right, so x takes the earlier number on any
    // compiler. As arguments of a plain call their order would be open and the crowd could differ.
    walker.position = {next(-15, 15), next(0.6f, 6)};
    const BodyId b = world.CreateBody(walker);
    world.AddCollider(b, Def(BoxShape{{next(0.3f, 1.2f), next(0.5f, 1.5f)}}, kEntity));
    // Half of them carry a trigger of their own, as characters carry their sensors.
    if (i % 2 == 0) world.AddCollider(b, Def(CircleShape{next(0.2f, 0.8f)}, kEntity, true));
    world.SetVelocity(b, {next(-6, 6), next(-2, 2)});
  }
  // Lets the bodies move and collide first, so the batch looks at poses left by the step and not
  // at those given on creation.
  for (int i = 0; i < 10; ++i) world.Step(0.02f);

  const QueryFilter all = Filter(kAllLayers), entities = Filter(LayerBit(kEntity)), ground = Filter(LayerBit(kGround));
  const QueryFilter solid = Filter(kAllLayers, false);
  // Chosen by the same i % 4 that starts a new stream, so the four neighbouring shots of a stream
  // each carry a different filter. Sharing work between neighbours must not let one shot's filter
  // leak into another's hits.
  const QueryFilter filters[] = {all, entities, ground, solid};
  std::vector<CircleQuery> batch;
  for (int i = 0; i < 300; ++i) {
    CircleQuery q;
    // Streams of shots: every few start where the last one did, a step further on.
    q.origin = i % 4 != 0 && !batch.empty() ? batch.back().end : Vec2{next(-16, 16), next(-0.5f, 7)};
    q.end = q.origin + Vec2{next(-0.8f, 0.8f), next(-0.4f, 0.4f)};
    q.radius = next(0.05f, 0.4f);
    // A step no longer than the radius is only looked at where it ends: a step of 0.3 is swept
    // with radius 0.2 but not with 0.4. The batch therefore mixes both sorts.
    q.sweep = (q.end - q.origin).Length() > q.radius;
    q.filter = filters[i % 4];
    batch.push_back(q);
  }
  // The same circle twice, and one that stands still.
  batch.push_back(batch[5]);
  // Origin and end coincide, so there is no path and sweep is false.
  batch.push_back({batch[9].end, batch[9].end, 0.3f, false, all});

  std::vector<QueryHit> hits;
  std::vector<CircleQueryRange> ranges;
  world.CircleQueries(batch, hits, ranges);
  ASSERT_EQ(ranges.size(), batch.size());
  // Takes a span so that a slice of the batch's hits can be compared in place, again with exact
  // floats.
  const auto same = [](std::span<const QueryHit> a, const std::vector<QueryHit>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].collider != b[i].collider || a[i].point != b[i].point || a[i].normal != b[i].normal ||
          a[i].distance != b[i].distance)
        return false;
    return true;
  };
  // A view into hits, which must not be resized from here on.
  const std::span<const QueryHit> answered(hits);
  std::size_t hitting = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const CircleQuery& q = batch[i];
    const CircleQueryRange r = ranges[i];
    // subspan with bounds outside the view is undefined, so a bad range ends the test here.
    ASSERT_TRUE(r.begin <= r.split && r.split <= r.end && r.end <= hits.size()) << i;
    std::vector<QueryHit> cast, atEnd;
    if (q.sweep) {
      const Vec2 path = q.end - q.origin;
      // Swept shots are held against the one-pass form, which the scene test above matches to the
      // separate cast and overlap queries.
      world.CircleCastAndOverlap(q.origin, q.radius, path, path.Length(), q.end, q.filter, cast, atEnd);
    } else {
      atEnd = world.OverlapCircleAll(q.end, q.radius, q.filter);
    }
    EXPECT_TRUE(same(answered.subspan(r.begin, r.split - r.begin), cast)) << i;
    EXPECT_TRUE(same(answered.subspan(r.split, r.end - r.split), atEnd)) << i;
    // Adds one for a shot with at least one hit, however many it has; with 302 shots more than 151
    // must meet something.
    hitting += r.end > r.begin;
  }
  // The crowd is dense enough that most shots meet something.
  EXPECT_GT(hitting, batch.size() / 2);
}

}  // namespace
}  // namespace engine::physics
