/*
 * Drives a PhysicsWorld through its public calls and checks what a game would notice: where bodies
 * come to rest, which contacts are reported and what queries find. A test creates bodies, attaches
 * colliders to them, advances time in fixed steps and then reads poses, velocities, overlaps or
 * the contact events. Those events describe the latest step, so tests that follow a pair from
 * enter to exit read them between single steps. The one-way platform tests share a fixture with a
 * ready-made floor and platform, while the rest build their own world, so nothing carries over
 * from one test to the next.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine::physics {
namespace {

// One simulation step in seconds, so 50 steps make one second. Loops that count steps directly
// rely on this: 100 steps are 2 s.
constexpr float kDt = 0.02f;
constexpr int kGround = 3;
constexpr int kPlatform = 9;
constexpr int kPlayer = 10;

// Layer 0 and a solid collider are the defaults, so a test names a layer only where filtering or
// the collision matrix matters to it.
ColliderDef Def(ColliderShape shape, int layer = 0, bool trigger = false) {
  ColliderDef d;
  d.shape = std::move(shape);
  d.layer = layer;
  d.isTrigger = trigger;
  return d;
}

BodyDef Body(BodyType type, Vec2 at) {
  BodyDef d;
  d.type = type;
  d.position = at;
  return d;
}

// A floor and a thin one-way platform above it, and a helper to drop in a character body.
class PlatformScene : public ::testing::Test {
 protected:
  // Both bodies are placed by their centres. The floor is 1 high at y = -0.5, so its top is y = 0;
  // the platform is 0.5 high at y = 3, so it spans 2.75 to 3.25. The platform layer is named
  // before any collider is put on it.
  void SetUp() override {
    world.SetPlatformLayer(kPlatform);
    const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
    world.AddCollider(floor, Def(BoxShape{{40, 1}}, kGround));
    const BodyId plat = world.CreateBody(Body(BodyType::Static, {0, 3.0f}));
    platform = world.AddCollider(plat, Def(BoxShape{{6, 0.5f}}, kPlatform));
  }

  // Fixed rotation keeps the capsule upright, which Feet depends on: it subtracts half of the
  // height 1.0 and would be wrong for a tilted body. The start position is the capsule's centre,
  // so feet on the floor mean y = 0.5.
  BodyId Character(Vec2 at) {
    BodyDef d = Body(BodyType::Dynamic, at);
    d.mass = 1;
    d.fixedRotation = true;
    const BodyId b = world.CreateBody(d);
    world.AddCollider(b, Def(CapsuleShape{{0.5f, 1.0f}}, kPlayer));
    return b;
  }

  // Adding 0.5 before the cast rounds to the nearest step count. A quotient such as 0.06 / 0.02
  // may come out just under 3 in floating point, and plain truncation would then lose a step.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) world.Step(kDt);
  }

  // Feet at the body's position minus half the capsule.
  float Feet(BodyId b) { return world.GetPosition(b).y - 0.5f; }

  PhysicsWorld world;
  ColliderId platform;
  // Centre height 3.0 plus half of the thickness 0.5; it has to change together with the platform
  // in SetUp.
  static constexpr float kPlatformTop = 3.25f;
};

TEST_F(PlatformScene, BodyJumpsThroughFromBelowAndLandsOnTop) {
  const BodyId b = Character({0, 0.5f});
  Run(0.5f);
  // Confirms that the body starts from the floor, below the platform, before it is launched.
  // Otherwise the landing on top would not prove that it passed through from below.
  ASSERT_NEAR(Feet(b), 0.0f, 0.05f);
  world.SetVelocity(b, {0, 10});  // peaks about 5 above the floor
  Run(2.0f);
  EXPECT_NEAR(Feet(b), kPlatformTop, 0.05f);
  EXPECT_NEAR(world.GetVelocity(b).y, 0.0f, 0.05f);
}

TEST_F(PlatformScene, BodyFallingFromAboveStandsOnIt) {
  const BodyId b = Character({1.0f, 8.0f});
  Run(2.0f);
  EXPECT_NEAR(Feet(b), kPlatformTop, 0.05f);
  // The platform may be reported as either side of the pair, so both ids are compared. One
  // matching event from the last step is enough.
  bool stays = false;
  for (const ContactEvent& e : world.contactEvents()) {
    stays |= e.phase == ContactPhase::Stay && (e.a == platform || e.b == platform);
  }
  EXPECT_TRUE(stays) << "standing on a platform keeps a collision contact";
}

// The drop is a timer counted down by the steps: 0.2 s is 10 steps, after which IsDropping is
// false. By then the body must already be low enough not to be caught again, so it goes on to the
// floor.
TEST_F(PlatformScene, DropThroughLastsItsTimeThenThePlatformHoldsAgain) {
  const BodyId b = Character({0, 4.0f});
  Run(1.0f);
  ASSERT_NEAR(Feet(b), kPlatformTop, 0.05f);
  world.DropThrough(b, 0.2f);
  EXPECT_TRUE(world.IsDropping(b));
  Run(0.2f);
  EXPECT_FALSE(world.IsDropping(b));
  Run(1.0f);
  EXPECT_NEAR(Feet(b), 0.0f, 0.05f) << "fell to the floor";
  // Puts the body back above the platform without a new DropThrough, so landing at 3.25 shows that
  // the pass-through state has not outlived its timer.
  world.SetPose(b, {0, 4.0f}, 0);
  Run(1.0f);
  EXPECT_NEAR(Feet(b), kPlatformTop, 0.05f) << "the platform holds again after the drop";
}

TEST_F(PlatformScene, DropEndsEvenWhenTheBodyIsDisabledMidDrop) {
  const BodyId b = Character({0, 4.0f});
  Run(1.0f);
  world.DropThrough(b, 0.2f);
  // Three of the drop's ten steps pass before the body is disabled. The following 0.5 s covers the
  // remaining 0.14 s, so the timer has to run on although the body itself is not simulated.
  Run(0.06f);
  world.SetEnabled(b, false);  // pooled or deactivated mid-drop
  Run(0.5f);
  EXPECT_FALSE(world.IsDropping(b));
  world.SetPose(b, {0, 4.0f}, 0);
  // Clears the speed gained during the interrupted drop, so that the second landing starts from
  // rest.
  world.SetVelocity(b, {0, 0});
  world.SetEnabled(b, true);
  Run(1.0f);
  EXPECT_NEAR(Feet(b), kPlatformTop, 0.05f);

  world.DropThrough(b, 0.2f);
  world.DestroyBody(b);  // a destroyed body takes its drop with it
  EXPECT_FALSE(world.IsDropping(b));
  // Steps on past the 0.2 s that the drop would have lasted, so the world also runs through that
  // time with the body gone.
  Run(0.3f);
}

TEST_F(PlatformScene, ExcludedLayersLetABodyThrough) {
  const BodyId b = Character({0, 6.0f});
  ColliderId c;
  // Character returns the body's id but not its collider's, so the collider is looked up by a
  // point at the capsule's centre. Nothing else in the scene covers (0, 6), and the assertion
  // below catches an empty result.
  for (const QueryHit& h : world.OverlapPointAll({0, 6.0f})) c = h.collider;
  ASSERT_TRUE(c);
  // The exclusion names just the platform's layer. The floor is on kGround and still stops the
  // body, which is why the feet end at 0.
  world.SetExcludeLayers(c, LayerBit(kPlatform));
  Run(1.5f);
  EXPECT_NEAR(Feet(b), 0.0f, 0.05f);
}

struct Counts {
  int enter = 0, stay = 0, exit = 0;
};

// Tallies the latest step's events that involve one collider on either side. It has to be called
// after each step of interest, since counts do not add up across steps.
Counts CountFor(const PhysicsWorld& w, ColliderId c) {
  Counts n;
  for (const ContactEvent& e : w.contactEvents()) {
    if (e.a != c && e.b != c) continue;
    if (e.phase == ContactPhase::Enter) ++n.enter;
    if (e.phase == ContactPhase::Stay) ++n.stay;
    if (e.phase == ContactPhase::Exit) ++n.exit;
  }
  return n;
}

TEST(PhysicsContacts, TriggerSeesASleepingBodyEnterAndLeave) {
  PhysicsWorld world;
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  world.AddCollider(floor, Def(BoxShape{{20, 1}}, kGround));
  const BodyId crate = world.CreateBody(Body(BodyType::Dynamic, {0, 0.5f}));
  world.AddCollider(crate, Def(BoxShape{{1, 1}}));
  // Stops as soon as the crate sleeps, with 100 steps as a limit so that a crate that never sleeps
  // fails the assertion instead of hanging the test.
  for (int i = 0; i < 100 && world.IsAwake(crate); ++i) world.Step(kDt);
  ASSERT_FALSE(world.IsAwake(crate)) << "the crate has gone to sleep";

  // A trigger appears over the sleeping crate (a static area spawned from a pool).
  const BodyId area = world.CreateBody(Body(BodyType::Static, {0.5f, 0.5f}));
  // The circle spans x -0.5 to 1.5 and y -0.5 to 1.5, so it covers part of the crate and also
  // reaches into the floor. Just one enter is expected, because two static bodies make no pair.
  const ColliderId sensor = world.AddCollider(area, Def(CircleShape{1.0f}, 0, true));
  world.Step(kDt);
  Counts n = CountFor(world, sensor);
  EXPECT_EQ(n.enter, 1);
  world.Step(kDt);
  n = CountFor(world, sensor);
  EXPECT_EQ(n.stay, 1);
  EXPECT_EQ(n.enter, 0);
  // Being seen by a trigger must not wake the crate; the exit checked next therefore also has to
  // be reported for a sleeping body.
  EXPECT_FALSE(world.IsAwake(crate));

  // The area moves away while the crate still sleeps.
  world.SetPose(area, {8, 0.5f}, 0);
  world.Step(kDt);
  n = CountFor(world, sensor);
  EXPECT_EQ(n.exit, 1);
  EXPECT_EQ(n.stay, 0);
  for (const ContactEvent& e : world.contactEvents()) {
    if (e.a == sensor || e.b == sensor) {
      EXPECT_TRUE(e.trigger);
    }
  }
}

// A query-only body is found where it was last placed and nowhere else, whatever the steps do,
// and it never makes a contact: not with a sleeping or a moving body, not as a trigger.
TEST(PhysicsQueries, ATurnedQueryOnlyBodyIsFoundAsASimulatedOneIs) {
  PhysicsWorld world;
  // A long thin bar, query-only and simulated, each moved and turned by its pose.
  BodyId bars[2];
  ColliderId boxes[2];
  for (int i = 0; i < 2; ++i) {
    BodyDef def = Body(BodyType::Kinematic, {0, 0});
    // The bars share every pose, so they lie exactly on top of each other. Separate layers let the
    // query filter ask for one bar at a time, and the simulated one serves as the reference.
    def.queryOnly = i == 0;
    bars[i] = world.CreateBody(def);
    boxes[i] = world.AddCollider(bars[i], Def(BoxShape{{2, 0.2f}, 0}, i == 0 ? kGround : kPlayer));
  }
  struct Case {
    Vec2 at;
    float turn;
    Vec2 probe;
    bool inside;
  };
  // The bar reaches 1 along its length and 0.1 to either side, and turns are in degrees. At 45
  // degrees the probe (30.6, -3.4) is 0.6 right and 0.6 up from the centre, about 0.85 along the
  // bar and so inside; (30.6, -4.6) is as far away but square to the bar, so outside.
  const Case cases[] = {
      {{0, 0}, 0, {0.9f, 0}, true},     {{0, 0}, 90, {0.9f, 0}, false}, {{0, 0}, 90, {0, 0.9f}, true},
      {{30, -4}, 45, {30.6f, -3.4f}, true}, {{30, -4}, 45, {30.6f, -4.6f}, false},
      {{-7, 2}, 180, {-7.9f, 2}, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      // No step follows before the queries, so a pose has to count for them at once.
      world.SetPose(bars[i], c.at, c.turn);
      const auto hit = world.OverlapPoint(c.probe, {.layers = LayerBit(i == 0 ? kGround : kPlayer)});
      EXPECT_EQ(hit.has_value(), c.inside) << "body " << i << " turned " << c.turn << " probe " << c.probe.x << "," << c.probe.y;
      EXPECT_EQ(world.GetPosition(bars[i]), c.at);
      const auto closest = world.ClosestPoint(boxes[i], c.at + Vec2{0, 5});
      ASSERT_TRUE(closest);
      // The farthest corner of the bar is sqrt(1 + 0.01), about 1.005, from its centre, so 1.05
      // accepts any point on the bar at its present place and rejects one left at an earlier pose.
      EXPECT_LT(Vec2::Distance(*closest, c.at), 1.05f) << "the closest point is on the bar where it is now";
    }
  }
}

TEST(PhysicsContacts, AQueryOnlyBodyTouchesNothingAndIsFoundWhereItWasPlaced) {
  PhysicsWorld world;
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  world.AddCollider(floor, Def(BoxShape{{40, 1}}, kGround));
  const BodyId crate = world.CreateBody(Body(BodyType::Dynamic, {0, 0.5f}));
  const ColliderId crateBox = world.AddCollider(crate, Def(BoxShape{{1, 1}}));
  BodyDef shotDef = Body(BodyType::Dynamic, {0, 0.5f});
  shotDef.queryOnly = true;
  const BodyId shot = world.CreateBody(shotDef);
  const ColliderId sensor = world.AddCollider(shot, Def(CircleShape{0.5f}, 0, true));
  BodyDef solidDef = Body(BodyType::Kinematic, {3, 0.5f});
  solidDef.queryOnly = true;
  const BodyId solid = world.CreateBody(solidDef);
  const ColliderId solidBox = world.AddCollider(solid, Def(BoxShape{{1, 1}}));
  EXPECT_TRUE(world.IsQueryOnly(shot));
  EXPECT_FALSE(world.IsQueryOnly(crate));

  // Looks for one given collider among all hits, because the floor and the crate can lie under the
  // same small circle. The default filter includes query-only bodies.
  const auto found = [&world](Vec2 at, ColliderId c, QueryFilter filter = {}) {
    for (const QueryHit& h : world.OverlapCircleAll(at, 0.1f, filter))
      if (h.collider == c) return true;
    return false;
  };
  // Small steps stay inside the proxy's margin, long ones move it: both are seen.
  Vec2 at{0, 0.5f};
  for (int i = 0; i < 60; ++i) {
    // Thirty moves of 0.05 followed by thirty of 1.5 bring the shot to x = 46.5 and the solid body
    // to -46.5, both beyond the ends of the floor at 20 and -20.
    at = {at.x + (i < 30 ? 0.05f : 1.5f), 0.5f};
    world.SetPose(shot, at, 0);
    world.SetPose(solid, {-at.x, 0.5f}, 0);
    world.Step(kDt);
    ASSERT_TRUE(found(at, sensor)) << i;
    // The probe circle reaches to 0.6 from the shot's centre while the shot's radius is 0.5, so a
    // hit here would mean that the query used something larger than the shape or an old place.
    ASSERT_FALSE(found({at.x - 0.7f, 0.5f}, sensor)) << i;
    ASSERT_TRUE(found({-at.x, 0.5f}, solidBox)) << i;
    EXPECT_EQ(world.GetPosition(shot), at) << "gravity does not move it";
    for (const ContactEvent& e : world.contactEvents()) {
      EXPECT_NE(e.a, sensor);
      EXPECT_NE(e.b, sensor);
      EXPECT_NE(e.a, solidBox);
      EXPECT_NE(e.b, solidBox);
    }
  }
  // Passing through the crate, which sleeps or not, changes nothing for either.
  world.SetPose(solid, {0, 0.5f}, 0);
  world.Step(kDt);
  // Enter and stay are added because either phase shows a touching pair. A sum of 1 leaves room
  // for the floor alone, although the solid body now lies exactly over the crate.
  EXPECT_EQ(CountFor(world, crateBox).enter + CountFor(world, crateBox).stay, 1) << "the floor only";
  EXPECT_TRUE(found({0, 0.5f}, solidBox));
  const Vec2 crateAt = world.GetPosition(crate);
  EXPECT_NEAR(crateAt.x, 0, 1e-4f);
  EXPECT_NEAR(crateAt.y, 0.5f, 0.02f);

  QueryFilter simulatedOnly;
  simulatedOnly.includeQueryOnly = false;
  EXPECT_FALSE(found(at, sensor, simulatedOnly));
  // The ray starts 2 before the shot's centre and meets its edge at radius 0.5, hence the distance
  // 1.5. With query-only bodies filtered out the same ray finds nothing.
  const auto ray = world.RaycastAll({at.x - 2, 0.5f}, {1, 0}, 4);
  ASSERT_EQ(ray.size(), 1u);
  EXPECT_EQ(ray[0].collider, sensor);
  EXPECT_NEAR(ray[0].distance, 1.5f, 0.01f);
  EXPECT_TRUE(world.RaycastAll({at.x - 2, 0.5f}, {1, 0}, 4, simulatedOnly).empty());
  world.SetEnabled(shot, false);
  EXPECT_FALSE(world.IsEnabled(shot));
  EXPECT_FALSE(found(at, sensor));
  world.SetPose(shot, {at.x + 5, 0.5f}, 0);
  world.SetEnabled(shot, true);
  EXPECT_TRUE(found({at.x + 5, 0.5f}, sensor)) << "placed while disabled";
  world.SetColliderEnabled(sensor, false);
  EXPECT_FALSE(found({at.x + 5, 0.5f}, sensor));
  world.SetColliderEnabled(sensor, true);
  EXPECT_TRUE(found({at.x + 5, 0.5f}, sensor));
  // Removal is tried both ways, by destroying a whole body and by taking the collider off a body
  // that stays. The last step then runs the world with both gone.
  world.DestroyBody(shot);
  world.RemoveCollider(solidBox);
  EXPECT_TRUE(world.OverlapCircleAll({at.x + 5, 0.5f}, 0.1f).empty());
  EXPECT_FALSE(found({0, 0.5f}, solidBox));
  world.Step(kDt);
}

TEST(PhysicsContacts, CollisionEventsRunEnterStayExitWithPoints) {
  PhysicsWorld world;
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  const ColliderId ground = world.AddCollider(floor, Def(BoxShape{{20, 1}}, kGround));
  BodyDef ball = Body(BodyType::Dynamic, {0, 2});
  ball.owner = 77;
  const BodyId b = world.CreateBody(ball);
  world.AddCollider(b, Def(CircleShape{0.5f}));
  std::vector<ContactPhase> phases;
  // The ball's underside starts 1.5 above the floor, so it lands after roughly 0.55 s, well within
  // these 60 steps (1.2 s), and leaves time for stay events.
  for (int i = 0; i < 60; ++i) {
    world.Step(kDt);
    for (const ContactEvent& e : world.contactEvents()) {
      ASSERT_FALSE(e.trigger);
      EXPECT_EQ(e.a, ground);
      EXPECT_EQ(e.ownerB, 77u);
      if (e.phase == ContactPhase::Enter) {
        ASSERT_FALSE(e.points.empty());
        EXPECT_NEAR(e.points[0].y, 0.0f, 0.05f);
        EXPECT_GT(e.normal.y, 0.9f) << "normal points from a (the floor) to b";
      }
      // Records a phase when it differs from the one before, so a long run of stays becomes one
      // entry. A bounce would show up as an extra exit and enter.
      if (phases.empty() || phases.back() != e.phase) phases.push_back(e.phase);
    }
  }
  EXPECT_EQ(phases, (std::vector<ContactPhase>{ContactPhase::Enter, ContactPhase::Stay}));
  // Destroying a touching body does not lose the end of the contact: the next step reports the
  // exit, with the owner number kept from the body.
  world.DestroyBody(b);
  world.Step(kDt);
  ASSERT_EQ(world.contactEvents().size(), 1u);
  EXPECT_EQ(world.contactEvents()[0].phase, ContactPhase::Exit);
  EXPECT_EQ(world.contactEvents()[0].ownerB, 77u) << "the exit still names the gone owner";
}

// Tile ground is one collider of many boxes: a crate across two of them touches it through two
// Box2D contacts, which must still make one event per step that carries both contacts' points.
TEST(PhysicsContacts, APairTouchingThroughSeveralFixturesIsOneEventWithAllPoints) {
  PhysicsWorld world;
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  const ColliderId ground =
      world.AddCollider(floor, Def(BoxListShape{{{{-0.5f, 0}, {1, 1}}, {{0.5f, 0}, {1, 1}}}}, kGround));
  BodyDef d = Body(BodyType::Dynamic, {0, 0.55f});
  d.fixedRotation = true;
  const ColliderId crate = world.AddCollider(world.CreateBody(d), Def(BoxShape{{1.6f, 1}}));
  // Lets the crate fall its 0.05 and settle, so that the three steps checked next are all stays.
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  for (int i = 0; i < 3; ++i) {
    world.Step(kDt);
    ASSERT_EQ(world.contactEvents().size(), 1u);
    const ContactEvent& e = world.contactEvents()[0];
    EXPECT_EQ(e.phase, ContactPhase::Stay);
    EXPECT_EQ(e.a, ground);
    EXPECT_EQ(e.b, crate);
    ASSERT_EQ(e.points.size(), 4u) << "two points from each box under the crate";
    // The outer points lie near -0.8 and 0.8, one on each box. Bounds of -0.5 and 0.5 therefore
    // fail if the points of either box are missing.
    EXPECT_LT(std::min({e.points[0].x, e.points[1].x, e.points[2].x, e.points[3].x}), -0.5f);
    EXPECT_GT(std::max({e.points[0].x, e.points[1].x, e.points[2].x, e.points[3].x}), 0.5f);
    EXPECT_GT(e.normal.y, 0.9f);
  }
}

TEST(PhysicsContacts, CollisionMatrixAndExcludedLayersSeparateBodies) {
  PhysicsWorld world;
  CollisionMatrix m;
  m.Set(kPlayer, kGround, false);
  world.SetCollisionMatrix(m);
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  world.AddCollider(floor, Def(BoxShape{{20, 1}}, kGround));
  const BodyId ghost = world.CreateBody(Body(BodyType::Dynamic, {0, 1}));
  world.AddCollider(ghost, Def(BoxShape{{1, 1}}, kPlayer));
  const BodyId crate = world.CreateBody(Body(BodyType::Dynamic, {3, 1}));
  world.AddCollider(crate, Def(BoxShape{{1, 1}}, 0));
  // One second of free fall is about 4.9, which takes the ghost from y = 1 to near -3.9, while the
  // crate on layer 0 stops with its centre at 0.5.
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  EXPECT_LT(world.GetPosition(ghost).y, -2.0f);
  EXPECT_NEAR(world.GetPosition(crate).y, 0.5f, 0.05f);
}

// A crowd's layer ignores itself; a collider moved out of it, or a matrix that lets the layer
// touch itself again, touches as any other.
TEST(PhysicsContacts, ALayerThatIgnoresItselfFollowsLayerAndMatrixChanges) {
  PhysicsWorld world;
  CollisionMatrix m;
  m.Set(kPlayer, kPlayer, false);
  world.SetCollisionMatrix(m);
  const BodyId shelf = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  world.AddCollider(shelf, Def(BoxShape{{40, 1}}, kPlayer));
  ColliderId collider;
  // Each call overwrites the shared collider id, so a SetLayer meant for a body must come before
  // the next drop.
  auto drop = [&](float x, int layer) {
    const BodyId b = world.CreateBody(Body(BodyType::Dynamic, {x, 1}));
    collider = world.AddCollider(b, Def(BoxShape{{1, 1}}, layer));
    return b;
  };
  const BodyId same = drop(0, kPlayer);
  const BodyId movedOut = drop(3, kPlayer);
  world.SetLayer(collider, 0);
  const BodyId movedIn = drop(6, 0);
  world.SetLayer(collider, kPlayer);
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  EXPECT_LT(world.GetPosition(same).y, -2.0f);
  EXPECT_NEAR(world.GetPosition(movedOut).y, 0.5f, 0.05f);
  EXPECT_LT(world.GetPosition(movedIn).y, -2.0f);

  m.Set(kPlayer, kPlayer, true);
  // The changed matrix is handed to the world again, and a body dropped afterwards lands on the
  // shelf that the first one fell through.
  world.SetCollisionMatrix(m);
  const BodyId late = drop(9, kPlayer);
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetPosition(late).y, 0.5f, 0.05f);
}

TEST(PhysicsBodies, FrictionSwapReachesAContactThatAlreadyTouches) {
  PhysicsWorld world;
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  world.AddCollider(floor, Def(BoxShape{{100, 1}}, kGround));
  BodyDef d = Body(BodyType::Dynamic, {0, 0.5f});
  d.mass = 1;
  d.fixedRotation = true;
  const BodyId b = world.CreateBody(d);
  ColliderDef c = Def(BoxShape{{1, 1}});
  c.material.friction = 0;
  const ColliderId col = world.AddCollider(b, c);
  for (int i = 0; i < 100; ++i) world.Step(kDt);  // resting, touching, asleep

  // The new velocity also has to wake the sleeping box, or it would not slide at all.
  world.SetVelocity(b, {5, 0});
  for (int i = 0; i < 25; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetVelocity(b).x, 5.0f, 0.01f) << "frictionless: keeps sliding";

  PhysicsMaterial grip;
  grip.friction = 1.0f;
  // Box2D stores the mixed friction in the contact when it is created, so changing the fixture
  // alone would leave this pair frictionless. The box never leaves the floor, so no new contact
  // comes to pick up the value.
  world.SetMaterial(col, grip);
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetVelocity(b).x, 0.0f, 0.01f) << "the swapped material brakes at once";
}

TEST(PhysicsBodies, MassImpulseDragAndGravityScale) {
  PhysicsWorld world;
  BodyDef d = Body(BodyType::Dynamic, {0, 0});
  d.mass = 1;
  const BodyId b = world.CreateBody(d);
  world.AddCollider(b, Def(CircleShape{2.0f}));  // a large area would weigh far more than 1
  EXPECT_FLOAT_EQ(world.GetMass(b), 1.0f);
  world.SetGravityScale(b, 0);
  // An impulse of 12 on mass 1 changes the velocity by 12 at once, before any step.
  world.AddImpulse(b, {0, 12});
  EXPECT_FLOAT_EQ(world.GetVelocity(b).y, 12.0f);
  world.Step(kDt);
  EXPECT_FLOAT_EQ(world.GetVelocity(b).y, 12.0f) << "no gravity at scale 0";
  world.SetLinearDrag(b, 10);
  world.Step(kDt);
  // Over one 0.02 s step, drag 10 takes off roughly a fifth of the speed, 12 to about 10, which is
  // under the bound of 10.8.
  EXPECT_LT(world.GetVelocity(b).y, 12.0f * 0.9f);
  // Mass 0 hands the mass back to the shape: a circle of radius 2 covers about 12.6 square units.
  world.SetMass(b, 0);
  EXPECT_GT(world.GetMass(b), 10.0f);
}

TEST(PhysicsBodies, TurningAroundKeepsTheContactsOfACentredCollider) {
  PhysicsWorld world;
  const BodyId floor = world.CreateBody(Body(BodyType::Static, {0, -0.5f}));
  world.AddCollider(floor, Def(BoxShape{{20, 1}}, kGround));
  const BodyId b = world.CreateBody(Body(BodyType::Dynamic, {0, 0.5f}));
  const ColliderId c = world.AddCollider(b, Def(CapsuleShape{{0.5f, 1.0f}}));
  for (int i = 0; i < 20; ++i) world.Step(kDt);
  for (int i = 0; i < 10; ++i) {
    // A centred capsule looks the same mirrored, so flipping between -1 and 1 must keep its
    // contact. Rebuilding the geometry would show here as an exit and an enter.
    world.SetScale(c, {i % 2 ? 1.0f : -1.0f, 1});
    world.Step(kDt);
    const Counts n = CountFor(world, c);
    EXPECT_EQ(n.stay, 1);
    EXPECT_EQ(n.enter + n.exit, 0);
  }
  EXPECT_NEAR(world.GetPosition(b).y, 0.5f, 0.02f);
}

TEST(PhysicsBodies, ScaleMirrorsOffsetsAndZeroScaleRemovesGeometry) {
  PhysicsWorld world;
  const BodyId b = world.CreateBody(Body(BodyType::Static, {0, 0}));
  ColliderDef def = Def(BoxShape{{1, 1}});
  def.offset = {2, 0};
  const ColliderId c = world.AddCollider(b, def);
  EXPECT_TRUE(world.OverlapPoint({2, 0}));
  world.SetScale(c, {-1, 1});
  EXPECT_FALSE(world.OverlapPoint({2, 0}));
  EXPECT_TRUE(world.OverlapPoint({-2, 0}));
  world.SetScale(c, {0, 0});
  EXPECT_FALSE(world.OverlapPoint({-2, 0}));
  // Scale applies to the original definition, not to the current size, so the collider returns
  // even after scale 0. At 2 the offset is 4 and the box spans x 3 to 5 and y -1 to 1, which
  // includes (4.9, 0.9).
  world.SetScale(c, {2, 2});
  EXPECT_TRUE(world.OverlapPoint({4.9f, 0.9f}));
}

}  // namespace
}  // namespace engine::physics
