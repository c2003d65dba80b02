/*
 * Builds small scenes in a World, steps them with Tick and checks that game objects and their
 * physics bodies stay in agreement. The tests read results back in three ways: object poses,
 * Physics2D queries and the lines that ContactLog components write into the fixture's shared log.
 * Timing is much of what is tested: a position set on an active object reaches its body at the
 * next step, while a Teleport or a switch of SetActive shows in queries at once. Later tests cover
 * tile maps rebuilt from edits, objects parked and taken again, and settings read from JSON.
 */
#include "engine/physics/physics_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"

namespace engine::physics {
namespace {

// Layer indexes, not masks: SetLayer and Collides take the plain number, while queries and
// SetExcludeLayers take LayerBit of it.
constexpr int kGround = 6;
constexpr int kPlatform = 8;
constexpr int kPlayer = 9;

// Writes every physics callback it receives as "<phase>:<other object>".
class ContactLog : public Component {
 public:
  // The vector is borrowed and must outlive the component. Several logs may share one, which puts
  // the calls heard by both sides of a touch into a single order.
  explicit ContactLog(std::vector<std::string>* out) : out_(out) {}
  void OnTriggerEnter2D(const Collider2D& o) override { Add("trigger+", o.gameObject().name()); }
  void OnTriggerStay2D(const Collider2D& o) override { Add("trigger=", o.gameObject().name()); }
  void OnTriggerExit2D(const Collider2D& o) override { Add("trigger-", o.gameObject().name()); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    Add("hit+", c.gameObject()->name());
    last = c;
  }
  void OnCollisionStay2D(const Collision2D& c) override { Add("hit=", c.gameObject()->name()); }
  void OnCollisionExit2D(const Collision2D& c) override {
    // The other object may be gone by the time a contact ends, so a null one is written as "?"
    // instead of being dereferenced.
    Add("hit-", c.gameObject() ? c.gameObject()->name() : "?");
  }
  // A copy of the latest Enter, so that its contacts and relative velocity can be read after the
  // callback has returned.
  Collision2D last;

 private:
  void Add(const char* phase, const std::string& name) {
    // Stays repeat every step; keep one per run so the log reads as a sequence.
    std::string line = std::string(phase) + name;
    // Just the previous line is compared, so stays that alternate, such as hit=Floor,
    // trigger=Area, hit=Floor, are kept in full. An enter or exit repeated back to back would
    // shrink to one line too.
    if (out_->empty() || out_->back() != line) out_->push_back(line);
  }
  std::vector<std::string>* out_;
};

class PhysicsServiceTest : public ::testing::Test {
 protected:
  PhysicsServiceTest() {
    // LoadSettings looks layers up by these names: "Player" and "Ground" in its JSON must come out
    // as 9 and 6.
    world.layers().SetName(kGround, "Ground");
    world.layers().SetName(kPlatform, "Platform");
    world.layers().SetName(kPlayer, "Player");
    PhysicsService::Of(world);
  }

  // A centre at -0.5 and a height of 1 put the top face at y = 0 and the underside at -1, from x =
  // -20 to 20. A body therefore rests with its centre at half its own height.
  GameObject& Floor() {
    GameObject& floor = world.CreateObject("Floor");
    floor.SetLayer(kGround);
    floor.SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider2D>().SetSize({40, 1});
    return floor;
  }

  // The capsule is 1 high and its fixed rotation keeps it upright, so it stands on the floor with
  // its centre at y = 0.5.
  GameObject& Player(Vec2 at) {
    GameObject& p = world.CreateObject("Player");
    p.SetLayer(kPlayer);
    p.SetPosition(at);
    auto& rb = p.AddComponent<Rigidbody2D>();
    rb.fixedRotation = true;
    p.AddComponent<CapsuleCollider2D>().SetSize({0.5f, 1.0f});
    return p;
  }

  // Declared before world and so destroyed after it: the ContactLogs inside world hold a pointer
  // to this vector.
  std::vector<std::string> log;
  World world{WorldOptions{.logToStderr = false}};
};

TEST_F(PhysicsServiceTest, BodiesMoveTheirObjectsAndCodeMovesReachTheBodies) {
  Floor();
  GameObject& p = Player({0, 5});
  world.Tick(100);
  EXPECT_NEAR(p.Position().y, 0.5f, 0.05f);

  p.SetPosition({10, 3, 2});  // moved by code: pushed before the next step
  // A single step both takes over the new position and lets gravity act on it, hence x is still 10
  // while y is already below 3.
  world.Tick();
  EXPECT_NEAR(p.Position().x, 10, 1e-3f);
  EXPECT_LT(p.Position().y, 3.0f);
  EXPECT_FLOAT_EQ(p.Position().z, 2.0f) << "depth is carried along";

  p.Get<Rigidbody2D>().Teleport({-7, 9});
  const auto hit = Physics2D::OverlapPoint({-7, 9});
  ASSERT_TRUE(hit) << "a teleport is seen by queries at once";
  EXPECT_EQ(hit->gameObject(), &p);
}

// Poses come back from every step that moves a body, turning included, and a body at rest
// keeps the pose its object has.
TEST_F(PhysicsServiceTest, ABodyThatTipsOverTurnsItsObjectAndAtRestKeepsItsPose) {
  Floor();
  GameObject& box = world.CreateObject("Box");
  box.SetPosition({0, 3, 0});
  // From 30 degrees a square can settle flat by turning 30 back to 0 or 60 on to 90. Either way it
  // turns by more than the 20 asked for below.
  box.SetRotation(30);
  auto& rb = box.AddComponent<Rigidbody2D>();
  box.AddComponent<BoxCollider2D>().SetSize({1, 1});
  const PhysicsWorld& physics = PhysicsService::Of(world).world();
  float turned = 0;
  for (int i = 0; i < 150; ++i) {
    world.Tick();
    // Compared exactly, without a tolerance: the object must hold the very numbers the body has,
    // not a value recomputed from them.
    ASSERT_EQ(box.Position().xy(), physics.GetPosition(rb.bodyId())) << "tick " << i;
    ASSERT_EQ(box.Rotation(), physics.GetRotation(rb.bodyId())) << "tick " << i;
    turned = std::max(turned, std::abs(box.Rotation() - 30));
  }
  EXPECT_GT(turned, 20) << "it tipped onto a side";
  EXPECT_NEAR(box.Position().y, 0.5f, 0.05f);
  // Slid along the floor at its rest height, so the move is tested on a body that has had time to
  // settle.
  box.SetPosition({6, 0.5f, 0});
  world.Tick();
  EXPECT_NEAR(physics.GetPosition(rb.bodyId()).x, 6, 1e-3f);
  EXPECT_NEAR(box.Position().x, 6, 1e-3f);
}

// The collider first stands alone and must be taken over by the body added later. Were it left
// behind as a static shape, the crate would not come down from 4 to rest at 0.5.
TEST_F(PhysicsServiceTest, ColliderAddedBeforeItsBodyMovesWithIt) {
  Floor();
  GameObject& crate = world.CreateObject("Crate");
  crate.SetPosition({3, 4});
  crate.AddComponent<BoxCollider2D>();
  EXPECT_EQ(crate.Get<BoxCollider2D>().attachedRigidbody(), nullptr);
  crate.AddComponent<Rigidbody2D>();
  EXPECT_EQ(crate.Get<BoxCollider2D>().attachedRigidbody(), &crate.Get<Rigidbody2D>());
  world.Tick(100);
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsServiceTest, TriggerReportsASleepingBodyEnteringAndLeaving) {
  Floor();
  GameObject& p = Player({0, 0.5f});
  p.AddComponent<ContactLog>(&log);
  world.Tick(100);
  ASSERT_TRUE(p.Get<Rigidbody2D>().IsSleeping());
  // Drops the landing, so the sequence compared below starts with the player already at rest.
  log.clear();

  GameObject& area = world.CreateObject("Area");
  // Set up while inactive, so the circle first touches the world with its final position and
  // already as a trigger.
  area.SetActive(false);
  // The circle's radius is 0.5. The capsule's upper round end is centred at (0, 0.75) with radius
  // 0.25, about 0.56 away, which is less than 0.75, so the two overlap.
  area.SetPosition({0.5f, 1});
  area.AddComponent<CircleCollider2D>().SetTrigger(true);
  area.AddComponent<ContactLog>(&log);
  area.SetActive(true);  // a pooled area comes back over the resting player
  world.Tick(3);
  EXPECT_TRUE(p.Get<Rigidbody2D>().IsSleeping());
  area.SetActive(false);  // back to the pool: the player hears it leave at once
  EXPECT_EQ(log.back(), "trigger-Area");
  world.Tick(2);
  // Three steps give three lines each: the floor stay, then the player's and the area's trigger
  // call. The exit follows, and the floor stays of the last two steps fold into one line. The
  // area, switched off itself, logs no exit of its own.
  EXPECT_EQ(log, (std::vector<std::string>{"hit=Floor", "trigger+Area", "trigger+Player",
                                           "hit=Floor", "trigger=Area", "trigger=Player",
                                           "hit=Floor", "trigger=Area", "trigger=Player",
                                           "trigger-Area", "hit=Floor"}));
}

TEST_F(PhysicsServiceTest, CollisionCallbacksCarryContactPointsAndNormals) {
  Floor();
  GameObject& ball = world.CreateObject("Ball");
  ball.SetPosition({2, 3});
  ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>();
  auto& rec = ball.AddComponent<ContactLog>(&log);
  world.Tick(60);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "hit+Floor");
  ASSERT_FALSE(rec.last.contacts.empty());
  EXPECT_NEAR(rec.last.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_GT(rec.last.contacts[0].normal.y, 0.9f) << "from the floor toward the ball";
  EXPECT_GT(rec.last.relativeVelocity.y, 5.0f) << "the floor comes up at the falling ball";
  // Just the collider goes while the Floor object stays, so the exit can still give its name.
  world.Destroy(world.Find("Floor")->Get<BoxCollider2D>());
  world.Tick(2);
  EXPECT_EQ(log.back(), "hit-Floor") << "a destroyed collider ends its contacts";
}

// Hears the stays only, through its base; the floor's log hears everything.
class StayCounter : public Component {
 public:
  int stays = 0;
  std::size_t points = 0;
  void OnCollisionStay2D(const Collision2D& c) override {
    ++stays;
    points = c.contacts.size();
  }
};
// Overrides nothing itself, so it hears stays only if the search for overrides also looks at base
// classes.
class StayCounterHeir : public StayCounter {};

TEST_F(PhysicsServiceTest, EachCallbackReachesWhoeverOverridesItEvenInABase) {
  // This log sits on the side that has no Rigidbody2D: a static collider's object gets the
  // callbacks as well.
  Floor().AddComponent<ContactLog>(&log);
  GameObject& ball = world.CreateObject("Ball");
  ball.SetPosition({2, 3});
  ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>();
  auto& heir = ball.AddComponent<StayCounterHeir>();
  world.Tick(60);
  EXPECT_GT(heir.stays, 10);
  EXPECT_GT(heir.points, 0u) << "the collision carries its points to the one who hears it";
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "hit+Ball");
  EXPECT_NE(std::find(log.begin(), log.end(), "hit=Ball"), log.end());
  // Here the whole object is destroyed, yet the exit must still name "Ball" rather than fall back
  // to "?".
  world.Destroy(ball);
  world.Tick(2);
  EXPECT_EQ(log.back(), "hit-Ball");
}

class Thrower : public Component {
 public:
  int calls = 0;
  void OnCollisionEnter2D(const Collision2D&) override {
    // Counted before the throw, so the call shows even though it never returns normally.
    ++calls;
    throw std::runtime_error("boom");
  }
};

TEST_F(PhysicsServiceTest, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
  std::vector<std::string> lines;
  world.log().AddListener([&](std::string_view m, LogType, std::string_view) { lines.emplace_back(m); });
  Floor();
  GameObject& ball = world.CreateObject("Ball");
  ball.SetPosition({0, 1});
  ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>();
  auto& thrower = ball.AddComponent<Thrower>();
  ball.AddComponent<ContactLog>(&log);
  world.Tick(60);
  // One landing makes one Enter. A second call would mean that the throwing callback was tried
  // again.
  EXPECT_EQ(thrower.calls, 1);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "hit+Floor");
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("OnCollisionEnter2D on Ball: boom") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(PhysicsServiceTest, DropThroughEndsEvenWhenTheObjectIsDisabledMidDrop) {
  GameObject& level = world.CreateObject("Level");
  level.SetLayer(kGround);
  auto& tiles = level.AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Middle");
  tiles.map.AddLayer("Platforms", tilemap::TileLayerKind::Platform);
  // Tile y = -1 covers -1 to 0, so the solid ground has its top at y = 0.
  tiles.map.BoxFill("Middle", {-10, -3}, {10, -1}, 1);
  // Row 3 covers 3 to 4, so a player standing on the platform has its centre at 4 + 0.5 = 4.5.
  tiles.map.BoxFill("Platforms", {-2, 3}, {2, 3}, 2);
  level.AddComponent<tilemap::TilemapCollider2D>();
  GameObject& p = Player({0, 6});
  auto& rb = p.Get<Rigidbody2D>();
  world.Tick(75);
  ASSERT_NEAR(p.Position().y, 4.5f, 0.05f) << "stands on the platform row";

  rb.DropThroughPlatforms(0.2f);
  world.Tick(3);
  p.SetActive(false);  // pooled mid-drop
  // These steps pass with the player inactive. If the drop were still pending when it came back,
  // it would fall through the platform instead of standing at 4.5.
  world.Tick(20);
  EXPECT_FALSE(rb.isDroppingThroughPlatforms());
  p.SetPosition({0, 6});
  p.SetActive(true);
  world.Tick(75);
  EXPECT_NEAR(p.Position().y, 4.5f, 0.05f) << "the platform holds again";

  rb.DropThroughPlatforms(0.2f);
  world.Tick(75);
  EXPECT_NEAR(p.Position().y, 0.5f, 0.05f) << "dropped to the floor";
}

TEST_F(PhysicsServiceTest, TileCollidersFollowEditsInOneBatch) {
  GameObject& level = world.CreateObject("Level");
  level.SetLayer(kGround);
  // Away from the origin, so a collider that ignored the object's position would fail the queries
  // below.
  level.SetPosition({-100, -100});
  auto& tiles = level.AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Middle");
  tiles.map.BoxFill("Middle", {0, 0}, {29, 19}, 1);
  auto& collider = level.AddComponent<tilemap::TilemapCollider2D>();
  // Cuts a hole of 20 by 10 cells into the 30 by 20 block; the next line puts a single tile back
  // inside it. The merged shapes must keep both the hole and the island.
  tiles.map.BoxFill("Middle", {5, 5}, {24, 14}, tilemap::kNoTile);
  tiles.map.Set("Middle", {10, 10}, 1);
  EXPECT_TRUE(Physics2D::OverlapPoint({-100 + 6.5f, -100 + 6.5f}))
      << "edits wait for the next step, or for RebuildNow";
  collider.RebuildNow();
  // Runs one cell past the block on each side and probes cell centres (+0.5), so a shape that is
  // too large shows as well as one that is too small.
  for (int y = -1; y <= 20; ++y) {
    for (int x = -1; x <= 30; ++x) {
      EXPECT_EQ(Physics2D::OverlapPoint({-100 + x + 0.5f, -100 + y + 0.5f}).has_value(),
                tiles.map.Has("Middle", {x, y}))
          << x << "," << y;
    }
  }
  tiles.map.Erase("Middle", {10, 10});
  tiles.map.Erase("Middle", {0, 0});
  world.Tick();
  EXPECT_FALSE(Physics2D::OverlapPoint({-100 + 10.5f, -100 + 10.5f}));
  EXPECT_FALSE(Physics2D::OverlapPoint({-100 + 0.5f, -100 + 0.5f}));
  // The neighbour of the erased corner must stay solid: a rebuild may drop no more than the edited
  // cell.
  EXPECT_TRUE(Physics2D::OverlapPoint({-100 + 1.5f, -100 + 0.5f}));
  // Starts in the hole at local (15, 10). The topmost solid row below is y = 4, whose top is at 5,
  // so the distance is 10 - 5 = 5.
  const auto ray = Physics2D::Raycast({-100 + 15, -100 + 10}, {0, -1}, 20, LayerBit(kGround));
  ASSERT_TRUE(ray);
  EXPECT_NEAR(ray->distance, 5.0f, 0.02f);
  EXPECT_EQ(ray->gameObject(), &level);
}

// A scene change destroys the level's tile map and builds the next one in its place: ground
// queries, which walk the static colliders alone, see only the new map, as a query that also
// asks for a moving body does.
TEST_F(PhysicsServiceTest, GroundQueriesSeeATileMapRebuiltInThePlaceOfTheLast) {
  // Gives the player layer a moving body for the mixed queries to consider, far from where the
  // probes look.
  Player({500, 500});
  // floorTop is a cell row, so the walking surface lies one higher: -1 gives a surface at y = 0.
  // The floor is three rows thick, and the wall is one column starting in the top floor row.
  const auto level = [&](int floorTop, int wallX) -> GameObject& {
    GameObject& o = world.CreateObject("Level");
    o.SetLayer(kGround);
    auto& tiles = o.AddComponent<tilemap::Tilemap>();
    tiles.map.AddLayer("Middle");
    tiles.map.BoxFill("Middle", {-10, floorTop - 2}, {10, floorTop}, 1);
    tiles.map.BoxFill("Middle", {wallX, floorTop}, {wallX, floorTop + 4}, 1);
    o.AddComponent<tilemap::TilemapCollider2D>();
    return o;
  };
  struct Probe {
    Vec2 at, dir;
    float distance;  // to the first hit; 0: nothing within 20
  };
  const auto check = [&](const char* map, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
      // The same ray runs once against ground alone and once with the player layer added; both
      // must give the same answer.
      for (const LayerMask layers : {LayerBit(kGround), LayerBit(kGround) | LayerBit(kPlayer)}) {
        const auto hit = Physics2D::Raycast(p.at, p.dir, 20, layers);
        EXPECT_EQ(hit.has_value(), p.distance > 0) << map << " from " << p.at.x << "," << p.at.y;
        if (hit) {
          EXPECT_NEAR(hit->distance, p.distance, 0.02f) << map << " from " << p.at.x << "," << p.at.y;
        }
      }
      // The box is meant to touch ground just at the probes placed 0.1 above a floor. The exact
      // float comparison works because those probes store the same literal 0.1f.
      const bool standing = Physics2D::AnyOverlapBox(p.at, {0.5f, 0.2f}, 0, {.layers = LayerBit(kGround)},
                                                     [](const Collider2D&) { return true; });
      EXPECT_EQ(standing, p.distance == 0.1f) << map << " box at " << p.at.x << "," << p.at.y;
    }
  };
  GameObject& first = level(-1, 4);
  world.Tick();
  // Surface at 0, underside at -3, wall face at x = 4: down from 5 is 5, right from 0 is 4, and up
  // from -4 is 1.
  check("first", {{{0.5f, 5}, {0, -1}, 5}, {{0, 2}, {1, 0}, 4}, {{0.5f, 0.1f}, {0, -1}, 0.1f}, {{0.5f, -4}, {0, 1}, 1}});
  world.Destroy(first);
  world.Tick();
  check("none", {{{0.5f, 5}, {0, -1}, 0}, {{0, 2}, {1, 0}, 0}});
  level(-5, -3);
  world.Tick();
  // Surface at -4 and a wall from x = -3 to -2: down from 5 is 9 and left from 0 is 2. The old
  // wall at x = 4 must no longer stop the second ray.
  check("second", {{{0.5f, 5}, {0, -1}, 9}, {{0, 2}, {1, 0}, 0}, {{0, -2}, {-1, 0}, 2}, {{0.5f, -3.9f}, {0, -1}, 0.1f}});
}

// Hits and contacts carry owner tags, which may name a body or a component gone since.
TEST_F(PhysicsServiceTest, AnOwnerTagGivesBackOnlyALiveCollider) {
  GameObject& p = Player({0, 5});
  Collider2D& capsule = p.Get<CapsuleCollider2D>();
  const std::uint64_t tag = PhysicsService::OwnerTag(capsule);
  EXPECT_EQ(PhysicsService::ColliderOf(tag), &capsule);
  EXPECT_EQ(PhysicsService::ColliderOf(PhysicsService::OwnerTag(p.Get<Rigidbody2D>())), nullptr) << "a body";
  EXPECT_EQ(PhysicsService::ColliderOf(0), nullptr);
  // From here on the capsule reference must not be used; the tag is a plain number and may be kept
  // beyond the collider's life.
  world.Destroy(p);
  world.Tick();
  EXPECT_EQ(PhysicsService::ColliderOf(tag), nullptr) << "destroyed";
}

TEST_F(PhysicsServiceTest, ExcludedLayersAndLayerChangesApplyWithoutReattaching) {
  Floor();
  GameObject& p = Player({0, 0.5f});
  world.Tick(20);
  auto& col = p.Get<CapsuleCollider2D>();
  // Changed while the player stands on the floor, so it has to end a contact that already exists,
  // not just prevent new ones.
  col.SetExcludeLayers(LayerBit(kGround));
  world.Tick(40);
  EXPECT_LT(p.Position().y, -2.0f) << "falls through the excluded ground";
  EXPECT_TRUE(Physics2D::OverlapPoint(p.Position().xy(), LayerBit(kPlayer)));
  p.SetLayer(kGround);
  world.Tick();
  EXPECT_FALSE(Physics2D::OverlapPoint(p.Position().xy(), LayerBit(kPlayer)));
  // The floor is on this layer too but ends at y = -1, while the player is below -2, so the hit
  // can come from the player alone.
  EXPECT_TRUE(Physics2D::OverlapPoint(p.Position().xy(), LayerBit(kGround)));
}

// A shot as the pools keep one: a query-only body with a circle trigger, parked by deactivating.
GameObject& Shot(World& world, const char* name, Vec2 at) {
  GameObject& shot = world.CreateObject(name);
  shot.SetLayer(kPlayer);
  shot.SetPosition(at);
  auto& rb = shot.AddComponent<Rigidbody2D>();
  rb.queryOnly = true;
  rb.bodyType = BodyType::Kinematic;
  shot.AddComponent<CircleCollider2D>();  // radius 0.5
  shot.Get<CircleCollider2D>().SetTrigger(true);
  return shot;
}

// Keeps the order in which the query returns its hits, which lets a test check sorting as well as
// presence.
std::vector<std::string> NamesAt(Vec2 at, float radius) {
  std::vector<std::string> names;
  for (const RaycastHit2D& h : Physics2D::OverlapCircleAll(at, radius, LayerBit(kPlayer)))
    names.push_back(h.gameObject()->name());
  return names;
}

TEST_F(PhysicsServiceTest, AParkedShotTakenAgainIsFoundWhereItIsNowAndSortsAsNew) {
  GameObject& a = Shot(world, "A", {0, 0});
  GameObject& b = Shot(world, "B", {4, 0});
  world.Tick();
  // Copied before parking, to prove later that the same pieces were reused and not made anew.
  const std::vector<ColliderId> ids = a.Get<CircleCollider2D>().colliderIds();

  a.SetActive(false);
  EXPECT_TRUE(NamesAt({0, 0}, 0.1f).empty()) << "a parked shot is found by no query";
  a.Get<Rigidbody2D>().Teleport({4, 0});  // moved while parked, as a pool readies a shot
  EXPECT_EQ(NamesAt({4, 0}, 0.1f), (std::vector<std::string>{"B"})) << "still parked";
  a.SetActive(true);
  EXPECT_EQ(a.Get<CircleCollider2D>().colliderIds(), ids) << "the pieces are kept";
  EXPECT_TRUE(NamesAt({0, 0}, 0.1f).empty()) << "nothing is left where it was parked";
  // Equal distances are ordered by making: the shot taken again comes after B, as a new one.
  EXPECT_EQ(NamesAt({4, 0}, 0.1f), (std::vector<std::string>{"B", "A"}));

  // A moved transform reaches the kept body at the next step.
  b.SetPosition({-6, 2});
  a.SetPosition({9, 9});
  world.Tick();
  EXPECT_EQ(NamesAt({-6, 2}, 0.1f), (std::vector<std::string>{"B"}));
  EXPECT_EQ(NamesAt({9, 9}, 0.1f), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(NamesAt({4, 0}, 0.6f).empty());
}

TEST_F(PhysicsServiceTest, AParkedShotAnswersNothingAndIsTakenAgainWithWhatChangedMeanwhile) {
  GameObject& a = Shot(world, "A", {0, 0});
  world.Tick();
  CircleCollider2D& circle = a.Get<CircleCollider2D>();
  Rigidbody2D& rb = a.Get<Rigidbody2D>();
  // Parks the collider alone; its body stays enabled, unlike with SetActive(false).
  circle.SetEnabled(false);
  EXPECT_EQ(circle.ClosestPoint({3, 0}), (Vec2{3, 0})) << "a parked shot has no surface";
  // Its body comes back before its collider does: the parked piece must stay out meanwhile.
  rb.SetEnabled(false);
  rb.SetEnabled(true);
  EXPECT_TRUE(NamesAt({0, 0}, 0.1f).empty());

  circle.SetRadius(2.0f);  // readied bigger while parked
  circle.SetEnabled(true);
  // The probe reaches in to x = 1.4: outside the old radius of 0.5, inside the new one of 2.
  EXPECT_EQ(NamesAt({1.5f, 0}, 0.1f), (std::vector<std::string>{"A"}));
  EXPECT_NEAR(circle.ClosestPoint({3, 0}).x, 2.0f, 1e-4f);

  // Parked and taken again unchanged, it answers as it did before.
  a.SetActive(false);
  a.SetActive(true);
  EXPECT_EQ(NamesAt({1.5f, 0}, 0.1f), (std::vector<std::string>{"A"}));
  rb.Teleport({5, 0});
  // Around x = 5 the circle now spans 3 to 7, so 6.5 is inside and the old spot at 1.5 is free.
  EXPECT_EQ(NamesAt({6.5f, 0}, 0.1f), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(NamesAt({1.5f, 0}, 0.1f).empty());
}

TEST_F(PhysicsServiceTest, AParkedTriggerTakenAgainTouchesAsNew) {
  Floor();
  GameObject& p = Player({0, 0.5f});
  p.AddComponent<ContactLog>(&log);
  GameObject& area = world.CreateObject("Area");
  area.SetPosition({0, 1});
  area.AddComponent<CircleCollider2D>().SetTrigger(true);
  world.Tick(3);
  area.SetActive(false);
  area.SetPosition({10, 1});  // taken again away from the player: no touch carries over
  area.SetActive(true);
  world.Tick(3);
  area.SetActive(false);
  area.SetPosition({0, 1});  // and back over it: a new Enter
  area.SetActive(true);
  world.Tick(2);
  // The player's trigger calls, each run of stays as one: an enter or exit heard twice shows.
  std::vector<std::string> heard;
  for (const std::string& line : log) {
    const bool stay = line == "trigger=Area";
    // Floor stays lie between the trigger stays, so ContactLog has not merged them. Once those are
    // filtered out, a stay is skipped when the last line kept is the same stay.
    if (line.starts_with("trigger") && !(stay && !heard.empty() && heard.back() == line)) heard.push_back(line);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"trigger+Area", "trigger=Area", "trigger-Area", "trigger+Area",
                                             "trigger=Area"}));
}

TEST_F(PhysicsServiceTest, BadSettingsAreReportedAndChangeNothing) {
  auto& s = PhysicsService::Of(world);
  const auto gravity = s.world().gravity();
  // The layer name "Nope" is not one the fixture has set, and the next line gives gravity one
  // number instead of two. Both loads must return false and leave the gravity as it was.
  EXPECT_FALSE(s.LoadSettings(nlohmann::ordered_json::parse(R"({"ignoreCollisions": [["Player", "Nope"]]})")));
  EXPECT_FALSE(s.LoadSettings(nlohmann::ordered_json::parse(R"({"gravity": [0]})")));
  EXPECT_EQ(s.world().gravity(), gravity);
  EXPECT_TRUE(s.LoadSettings(
      nlohmann::ordered_json::parse(R"({"gravity": [0, -20], "ignoreCollisions": [["Player", "Ground"]]})")));
  EXPECT_EQ(s.world().gravity(), (Vec2{0, -20}));
  EXPECT_FALSE(s.world().settings().collisions.Collides(kPlayer, kGround));
  // Ignoring Player with Ground must leave the player's other pairs alone, here the one with
  // Platform.
  EXPECT_TRUE(s.world().settings().collisions.Collides(kPlayer, kPlatform));
}

}  // namespace
}  // namespace engine::physics
