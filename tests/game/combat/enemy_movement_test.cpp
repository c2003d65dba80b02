#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/nav/graph_mover.h"
#include "engine/nav/nav_service.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/astar_handler.h"
#include "game/combat/player_move_so.h"
#include "game/combat/target_move_ground.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/combat/enemy_world.h"

using namespace engine;

namespace {

struct EnemyMovement : enemy_test::EnemyWorld {
  static float GroundTimer(GameObject& enemy) {
    return *enemy.Get<bt::BehaviorTree>().FindVariable<float>("LastOnGroundTime");
  }
  // The steps (from 0) at which the walker's vertical speed jumped up, and the first such speed.
  struct Jumps {
    std::vector<int> steps;
    float firstSpeed = 0;
  };
  Jumps WatchJumps(GameObject& walker, int steps) {
    Jumps out;
    auto& body = walker.Get<physics::Rigidbody2D>();
    float before = body.velocity().y;
    for (int i = 0; i < steps; ++i) {
      world->Tick();
      const float vy = body.velocity().y;
      if (vy > 10 && vy - before > 10) {  // a landing stops at 0
        if (out.steps.empty()) out.firstSpeed = vy;
        out.steps.push_back(i);
      }
      before = vy;
    }
    return out;
  }
};

// The target on a ledge out of reach, 0.8 up: the walker jumps with 1.5 × its jump force, only
// once it has landed, and never twice within 1.5 s.
TEST_F(EnemyMovement, WalkerJumpsTowardATargetAboveOnlyGroundedAndAtMostOncePerGap) {
  Map({
      "      ####  ",
      "            ",
      "            ",
      "            ",
      "            ",
      "            ",
      "            ",
      "            ",
      "            ",
      "            ",
      "############",
  });
  Place(*hero, {1007, 11.05f});
  // Dropped from 2 above the floor: in the air at first.
  GameObject& walker = Spawn("TestWalker", {1001, 3});
  const Jumps jumps = WatchJumps(walker, 200);
  ASSERT_GE(jumps.steps.size(), 2u);
  EXPECT_GT(jumps.steps[0], 10) << "not before it lands";
  for (std::size_t i = 1; i < jumps.steps.size(); ++i) EXPECT_GE(jumps.steps[i] - jumps.steps[i - 1], 75);
  const float jumpForce = game::LoadPlayerMoveSO(*world, "TestWalker")->jumpForce;
  // Less what the step's gravity and the ground press take off.
  EXPECT_NEAR(jumps.firstSpeed, 1.5f * jumpForce - 1 - 6 * 9.81f * 0.02f, 0.5f);
}

// Platforms stacked 3 apart over the target: the walker drops through each, never sooner than
// 1 s after the last drop began.
TEST_F(EnemyMovement, WalkerDropsThroughPlatformsTowardATargetBelowOncePerSecond) {
  Map({
      "            ",
      "  ========  ",
      "            ",
      "            ",
      "  ========  ",
      "            ",
      "            ",
      "  ========  ",
      "            ",
      "            ",
      "############",
  });
  Place(*hero, {1011.2f, 1.05f});
  GameObject& walker = Spawn("TestWalker", {1006, 10.05f});
  auto& body = walker.Get<physics::Rigidbody2D>();
  std::vector<int> drops;
  bool was = false;
  for (int i = 0; i < 250; ++i) {
    world->Tick();
    if (body.isDroppingThroughPlatforms() && !was) drops.push_back(i);
    was = body.isDroppingThroughPlatforms();
  }
  ASSERT_GE(drops.size(), 2u);
  for (std::size_t i = 1; i < drops.size(); ++i) EXPECT_GE(drops[i] - drops[i - 1], 50);
  EXPECT_LT(walker.Position().y, 4.5f) << "down through both upper platforms";
}

TEST_F(EnemyMovement, WalkerEscapingRunsAwayAndHeldStillKeepsCountingTime) {
  Map({"                              ", "##############################"});
  Place(*hero, {1015, 1.05f});
  {
    GameObject& walker = Spawn("TestWalker", {1010, 1.05f});
    auto tree = OwnTree(walker, R"({"variables": [{"name": "Target", "type": "GameObject"}, {"name": "T", "type": "Float"}],
      "root": {"type": "Parallel", "children": [{"type": "TargetUpdate", "target": {"shared": "Target"}},
        {"type": "TargetMoveGround", "Stats": "TestWalker", "groundLayer": 1280, "target": {"shared": "Target"},
         "lastOnGroundTime": {"shared": "T"}, "isEscapeTarget": true}]}})");
    for (int i = 0; i < 100; ++i) Step(*tree);
    EXPECT_LT(walker.Position().x, 1008) << "away from the level target";
    walker.SetActive(false);
  }
  GameObject& walker = Spawn("TestWalker", {1010, 1.05f});
  auto& entity = walker.Get<game::Entity>();
  entity.groupStats.baseStats.noMove = 1;
  entity.TotalStatsCheck();
  entity.EntityStatsCheck();
  world->Tick(100);
  EXPECT_NEAR(walker.Position().x, 1010, 0.05f);
  EXPECT_LT(GroundTimer(walker), -1.5f) << "the timers run on";
}

// What lies beside the walker at its side rays' height decides its slope state: a ramp within
// reach on either side is a slope facing that side, one out of reach or a wall is none.
TEST_F(EnemyMovement, WalkerFindsARampBesideItWithinReachOnEitherSide) {
  struct Case {
    const char* name;
    float side;  // +1 right of the walker, -1 left, 0 nothing
    float gap;   // from the walker's feet to where the ramp crosses the rays' height
    float angle;
    bool slope;
  };
  const Case cases[] = {
      {"open ground", 0, 0, 0, false},
      {"ramp on the right", 1, 0.3f, 30, true},
      {"ramp on the left", -1, 0.3f, 30, true},
      {"ramp out of reach", 1, 0.7f, 30, false},
      {"wall on the right", 1, 0.3f, 85, false},
  };
  Map({"                              ", "##############################"});
  Place(*hero, {1025, 1.05f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 feet{1010, 1.05f};
    GameObject& walker = Spawn("TestWalker", feet);
    walker.Get<physics::Rigidbody2D>().SetBodyType(physics::BodyType::Kinematic);
    GameObject* ramp = nullptr;
    if (c.side != 0) {
      // A long thin box turned so that its top face rises away from the walker and passes the
      // rays' height (0.15 over the feet) `gap` from it.
      const float turn = c.side > 0 ? c.angle : -c.angle, rad = turn * 3.14159265f / 180, half = 0.2f;
      ramp = &world->CreateObject("Ramp");
      ramp->SetLayer(world->layers().NameToLayer("Ground"));
      ramp->transform().localRotation = turn;
      ramp->transform().localPosition = {feet.x + c.side * c.gap + half * std::sin(rad), feet.y + 0.15f - half * std::cos(rad), 0};
      ramp->AddComponent<physics::BoxCollider2D>().SetSize({4, 2 * half});
    }
    auto tree = OwnTree(walker, R"({"variables": [{"name": "Target", "type": "GameObject"}],
      "root": {"type": "Parallel", "children": [{"type": "TargetUpdate", "target": {"shared": "Target"}},
        {"type": "TargetMoveGround", "Stats": "TestWalker", "groundLayer": 1280, "target": {"shared": "Target"}}]}})");
    auto& move = static_cast<game::TargetMoveGround&>(*tree->root().children()[1]);
    // Until the first path comes, the walker does not look around.
    for (int i = 0; i < 10 && !move.path().hasPath(); ++i) Step(*tree);
    ASSERT_TRUE(move.path().hasPath());
    walker.Get<physics::Rigidbody2D>().Teleport(feet);
    Step(*tree);
    EXPECT_EQ(move._isSlope, c.slope);
    if (c.slope) {
      EXPECT_EQ(move._isSlopeFacingRight, c.side > 0);
      EXPECT_NEAR(move._slopeSideAngle, c.angle, 1);
    }
    walker.SetActive(false);
    if (ramp) world->Destroy(*ramp);
  }
}

// The ground box counts what the walker could stand on: not its own trigger, not a bullet, but
// another entity does.
TEST_F(EnemyMovement, WalkerGroundBoxIgnoresItsOwnCollidersAndShotsButNotOtherEntities) {
  Map({"          ", "          ", "          ", "          ", "          ", "          ", "##########"});
  Place(*hero, {1008, 1.05f});
  enum class Under { OwnTrigger, Bullet, Entity };
  for (Under under : {Under::OwnTrigger, Under::Bullet, Under::Entity}) {
    SCOPED_TRACE(static_cast<int>(under));
    GameObject& walker = Spawn("TestWalker", {1005, 6});
    // Held in the air, so that only what lies under it decides.
    walker.Get<physics::Rigidbody2D>().SetBodyType(physics::BodyType::Kinematic);
    GameObject* other = nullptr;
    if (under == Under::OwnTrigger) {
      other = &world->CreateObject("Feet");
      other->SetParent(&walker, false);
      auto& box = other->AddComponent<physics::BoxCollider2D>();
      box.isTrigger = true;
      box.SetSize({1, 0.6f});
    } else {
      other = under == Under::Bullet ? game::NetworkManager::GetNetworkObject("Entity/Bullet/TestBullet")
                                     : game::NetworkManager::GetNetworkObject("Entity/Enemy/TestWalker");
      ASSERT_NE(other, nullptr);
      Place(*other, {1005, 5.2f});
      other->Get<physics::Rigidbody2D>().SetGravityScale(0);
      other->Get<physics::Rigidbody2D>().SetBodyType(physics::BodyType::Kinematic);
    }
    world->Tick(5);
    EXPECT_EQ(GroundTimer(walker) > 0, under == Under::Entity);
    walker.SetActive(false);
    if (under != Under::OwnTrigger) other->SetActive(false);
  }
}

// Walkers of one movement record share the copy the first of them read.
TEST_F(EnemyMovement, WalkersOfOneRecordShareOneCopyOfIt) {
  Map({"                    ", "####################"});
  Place(*hero, {1015, 1.05f});
  const std::string json = R"({"variables": [{"name": "Target", "type": "GameObject"}],
    "root": {"type": "TargetMoveGround", "Stats": "TestWalker", "groundLayer": 1280, "target": {"shared": "Target"}}})";
  GameObject& first = Spawn("TestWalker", {1003, 1.05f});
  GameObject& second = Spawn("TestWalker", {1006, 1.05f});
  auto a = OwnTree(first, json), b = OwnTree(second, json);
  Step(*a);
  Step(*b);
  const auto* statsA = static_cast<game::TargetMoveGround&>(a->root()).stats();
  ASSERT_NE(statsA, nullptr);
  EXPECT_EQ(static_cast<game::TargetMoveGround&>(b->root()).stats(), statsA);
}

// Held at a height over the floor, the walker counts as grounded only where its ground box
// meets the floor: sunk into it or resting on it, not hovering a little or well above it, and
// not over a trigger of the ground layer.
TEST_F(EnemyMovement, WalkerIsGroundedOnlyWhereItsGroundBoxMeetsTheFloor) {
  struct Case {
    const char* name;
    float height;  // of the feet over the floor's top
    bool trigger;  // a ground-layer trigger fills the space under the feet
    bool grounded;
  };
  const Case cases[] = {
      {"sunk", -0.05f, false, true},  {"resting", 0, false, true},
      {"hovering", 0.1f, false, false}, {"high", 0.5f, false, false},
      {"over a trigger", 0.5f, true, false},
  };
  Map({"          ", "          ", "          ", "##########"});
  Place(*hero, {1008, 1.05f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* trigger = nullptr;
    if (c.trigger) {
      trigger = &world->CreateObject("Trigger");
      trigger->SetLayer(world->layers().NameToLayer("Ground"));
      trigger->transform().localPosition = {1005, 1.25f, 0};
      auto& box = trigger->AddComponent<physics::BoxCollider2D>();
      box.isTrigger = true;
      box.SetSize({2, 0.5f});
    }
    GameObject& walker = Spawn("TestWalker", {1005, 1 + c.height});
    walker.Get<physics::Rigidbody2D>().SetBodyType(physics::BodyType::Kinematic);
    for (int i = 0; i < 5; ++i) {
      walker.Get<physics::Rigidbody2D>().Teleport({1005, 1 + c.height});
      world->Tick();
    }
    EXPECT_EQ(GroundTimer(walker) > 0, c.grounded);
    walker.SetActive(false);
    if (trigger) world->Destroy(*trigger);
  }
}

struct FlyCase {
  const char* name;
  float distance;
  bool wall;
  enum { Hovers, BacksOff, Follows } expect;
};

TEST_F(EnemyMovement, FlyerHoversInRangeBacksOffWhenCloseAndFollowsThePathOtherwise) {
  const FlyCase cases[] = {
      {"in range", 8, false, FlyCase::Hovers},
      {"too close", 4, false, FlyCase::BacksOff},
      {"far", 15, false, FlyCase::Follows},
      {"behind a wall", 8, true, FlyCase::Follows},
  };
  Map({
      "                                        ",
      "                                        ",
      "                                        ",
      "                                        ",
      "                                        ",
      "                    #                   ",
      "                    #                   ",
      "                    #                   ",
      "                    #                   ",
      "                    #                   ",
      "########################################",
  });
  for (const FlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The player right of the wall; the flyer left of it for the wall case, else right too.
    const float heroX = c.wall ? 1024 : 1002;
    Place(*hero, {heroX, 1.05f});
    GameObject& flyer = Spawn("TestFlyer", {heroX + (c.wall ? -c.distance : c.distance), 1.55f});
    flyer.transform().localScale.x = 1;
    flyer.Get<physics::Rigidbody2D>().SetVelocity({1, 0});
    const Vec2 start = flyer.Position().xy();
    world->Tick(75);
    const Vec2 at = flyer.Position().xy();
    const float speed = flyer.Get<physics::Rigidbody2D>().velocity().Length();
    switch (c.expect) {
      case FlyCase::Hovers:
        EXPECT_LT(speed, 0.3f);
        EXPECT_EQ(flyer.transform().localScale.x, -1) << "faces the player on its left";
        break;
      case FlyCase::BacksOff:
        EXPECT_GT(Vec2::Distance(at, hero->Position().xy()), c.distance + 1);
        break;
      case FlyCase::Follows:
        EXPECT_GT(Vec2::Distance(at, start), 1.5f);
        EXPECT_GT(speed, 1);
        break;
    }
    flyer.SetActive(false);
  }
}

TEST_F(EnemyMovement, GraphMoversFollowThePlayersAndFallBackToTheLocalOne) {
  GameObject& other = world->CreateObject("Other Player");
  other.SetTag("Entity");
  other.AddComponent<combat_test::TestPlayer>();
  GameObject& handler = world->CreateObject("AStar");
  std::vector<nav::GraphMover*> movers;
  for (int i = 0; i < 4; ++i) movers.push_back(&handler.AddComponent<nav::GraphMover>());
  handler.AddComponent<game::AStarHandler>();
  world->Tick();
  EXPECT_FALSE(nav::NavService::Find(*world)->logResults);
  EXPECT_EQ(movers[0]->target, hero->handle());
  EXPECT_EQ(movers[1]->target, other.handle());
  EXPECT_EQ(movers[2]->target, hero->handle());
  EXPECT_EQ(movers[3]->target, hero->handle());
  other.SetActive(false);  // the other player goes down
  world->Tick(51);
  EXPECT_EQ(movers[1]->target, hero->handle()) << "at the next update, 1 s after the last";
}

}  // namespace

namespace {

// A walker parked mid-drop and taken again from the pool stands on platforms at once.
TEST_F(EnemyMovement, ReusedWalkerStartsWithoutTheDropOfItsLastLife) {
  Map({"            ", "  ========  ", "            ", "############"});
  Place(*hero, {1006, 1.05f});
  GameObject& walker = Spawn("TestWalker", {1006, 3.05f});
  world->Tick(5);
  walker.Get<physics::Rigidbody2D>().DropThroughPlatforms(0.2f);
  walker.Get<game::Entity>().PushEntity();
  ASSERT_FALSE(walker.activeSelf());
  GameObject& again = Spawn("TestWalker", {1006, 3.05f});
  ASSERT_EQ(&again, &walker) << "the pool hands back the parked walker";
  world->Tick();
  EXPECT_FALSE(again.Get<physics::Rigidbody2D>().isDroppingThroughPlatforms());
  world->Tick(20);
  EXPECT_GT(again.Position().y, 2.5f) << "still on the platform";
}

}  // namespace
