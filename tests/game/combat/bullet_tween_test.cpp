/*
 * Fires bullets with different movement strategies in a live physics world and compares where they
 * are, and how they are turned, with values worked out by hand. Fire builds a record around a
 * strategy, sets the bullet's direction and speed and initializes its handler; each world tick
 * then ages the bullet and lets the strategy move it. A step lasts 0.02 s, so speed 50 covers one
 * unit a tick and speed 0 leaves a bullet in place while it turns or searches. Targets are found
 * by the strategy's own search or set by hand through followingTarget.
 */
#include "game/combat/bullet_tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/physics_types.h"
#include "game/combat/bt_adsorb_bullet_move.h"
#include "game/combat/bt_boss1_collide_move.h"
#include "game/combat/bt_creator_move.h"
#include "game/combat/bt_drillbit_move.h"
#include "game/combat/bt_drone_rise_move.h"
#include "game/combat/bt_gravity_move.h"
#include "game/combat/bt_missile_move.h"
#include "game/combat/bullet_handler.h"
#include "game/combat/combat_types.h"
#include "game/combat/entity.h"
#include "tests/engine/core/temp_assets.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::BulletData;
using game::BulletHandler;
using game::Entity;
using game::FactionsType;

// Degrees in a radian, as std::atan2 gives radians and Rotation() is in degrees.
constexpr float kDegrees = 57.29577951308232f;

// A World with physics (gravity -9.81) and one step a frame; bullets are live handlers moved by
// the physics step as the game moves them, fired by a friendly creator at the origin.
struct Strategies : ::testing::Test {
  // Declared before the world, which uses its folder as data root, so it is destroyed after it.
  testing_support::TempAssets data;
  engine::World world{engine::WorldOptions{.dataDir = data.root(), .logToStderr = false}};
  GameObject* creator = nullptr;

  void SetUp() override {
    world.MakeCurrent();
    game::RegisterCombatTypes(world.registry());
    engine::physics::RegisterPhysicsTypes(world.registry());
    world.AddService<engine::physics::PhysicsService>(world);
    creator = &MakeEntity("Creator", {0, 0}, FactionsType::Friendly);
  }
  // No collider is added, so a missile steers at the object's origin unless the test adds a box.
  GameObject& MakeEntity(const std::string& name, Vec2 at, FactionsType faction) {
    GameObject& o = world.CreateObject(name);
    o.SetTag("Entity");
    o.SetPosition({at.x, at.y, 0});
    o.AddComponent<Entity>().factionsType = faction;
    return o;
  }
  // A live bullet at `at` moved by `tween`.
  BulletHandler& Fire(std::shared_ptr<const game::BulletTween> tween, Vec2 at, Vec2 direction, float speed,
                      const std::function<void(BulletData&)>& edit = {}) {
    // Each bullet has a record of its own, so an edit for one bullet cannot reach another. The
    // edit runs before BulletInfo receives the record.
    auto record = std::make_shared<BulletData>();
    record->bulletTween = std::move(tween);
    if (edit) edit(*record);
    GameObject& o = world.CreateObject("Bullet");
    o.SetPosition({at.x, at.y, 0});
    // The bullet carries an Entity like its targets do, but no "Entity" tag unless a test sets
    // one.
    o.AddComponent<Entity>();
    auto& handler = o.AddComponent<BulletHandler>();
    // Only a handle to the creator is kept, so a test may destroy the creator while the bullet is
    // flying. `creator` has to point to a living object at this moment.
    handler.bulletInfo = game::BulletInfo(record, creator->handle());
    handler.bulletInfo->bulletMovement.direction = direction;
    handler.bulletInfo->bulletMovement.curSpeed = speed;
    // The same for each bullet, so the expected values below carry no factor for it.
    handler.bulletInfo->bulletMovement.accumulation = 1;
    // Comes last, once the record, creator, direction and speed are in place.
    handler.Initialize();
    return handler;
  }
  // The rotation the bullet took in each of `steps` steps.
  std::vector<float> Rotations(BulletHandler& bullet, int steps) {
    // Element 0 is the rotation after the first step. Each tick moves the whole world, so other
    // bullets still alive advance too.
    std::vector<float> out;
    for (int i = 0; i < steps; ++i) {
      world.Tick();
      out.push_back(bullet.gameObject().Rotation());
    }
    return out;
  }
};

TEST_F(Strategies, ArcingFlightLeavesAtTheChargedSlopeAndKeepsWithinItsLimit) {
  // The limit shapes the second step, not the launch. Fired along (1, 0), the bullet first points
  // along (1, 0.5), about 26.6 degrees, even with a limit of 0.3; then the direction is cut to
  // (0.5, 0.3), about 31 degrees. A launch already steeper than 0.5 is kept. With gravity 1 the
  // second step also loses 9.81 * 0.02 = 0.1962 in y, giving 0.3038 over -0.5.
  const struct {
    const char* name;
    Vec2 limit;
    float gravity;
    Vec2 fired;
    float first, second;
  } cases[] = {
      {"defaults", {0.5f, 0.5f}, 0, {1, 0}, std::atan2(0.5f, 1.0f), std::atan2(0.5f, 0.5f)},
      {"cut to 0.3", {0.5f, 0.3f}, 0, {1, 0}, std::atan2(0.5f, 1.0f), std::atan2(0.3f, 0.5f)},
      {"steep launch kept", {0.5f, 0.5f}, 0, {1, 1.2f}, std::atan2(1.2f, 1.0f), std::atan2(0.5f, 0.5f)},
      {"bends", {0.5f, 0.5f}, 1, {-1, 0}, std::atan2(0.5f, -1.0f), std::atan2(0.5f - 9.81f * 0.02f, -0.5f)},
  };
  for (const auto& c : cases) {
    auto tween = std::make_shared<game::BT_GravityMove>();
    tween->direction = c.limit;
    tween->gravity = c.gravity;
    BulletHandler& bullet = Fire(tween, {0, 5}, c.fired, 10);
    const auto r = Rotations(bullet, 2);
    EXPECT_NEAR(r[0], c.first * kDegrees, 1e-3f) << c.name;
    EXPECT_NEAR(r[1], c.second * kDegrees, 1e-3f) << c.name;
    // The cut works on the size of x and keeps its sign, so a bullet fired left goes on flying
    // left.
    EXPECT_NEAR(bullet.bulletInfo->bulletMovement.direction.x, c.fired.x < 0 ? -c.limit.x : c.limit.x, 1e-6f) << c.name;
    world.Destroy(bullet.gameObject());
  }
}

TEST_F(Strategies, AMissileTurnsAtItsRateTowardThePreyOrFliesStraightAtIt) {
  // Straight behind the missile, so it has to make the longest turn there is. At speed 0 the
  // bearing to the prey stays fixed meanwhile.
  MakeEntity("Prey", {-1000, 0}, FactionsType::Hostile);
  BulletHandler& turning = Fire(std::make_shared<game::BT_MissileMove>(), {0, 0}, {1, 0}, 0);
  const auto r = Rotations(turning, 45);
  // The turn is 4 degrees a step: 44 steps give 176 and the 45th completes 180. The absolute value
  // accepts a turn to either side, and 180 as well as -180.
  EXPECT_NEAR(std::fabs(r[43]), 176, 1e-3f);
  EXPECT_NEAR(std::fabs(r[44]), 180, 1e-3f);

  auto straight = std::make_shared<game::BT_MissileMove>();
  straight->isRotate = false;
  // Five units away against the first prey's thousand, so this one is chosen.
  GameObject& near = MakeEntity("Near", {3, 4}, FactionsType::Hostile);
  BulletHandler& bullet = Fire(straight, {0, 0}, {1, 0}, 50);
  world.Tick();
  EXPECT_EQ(bullet.bulletInfo->bulletMovement.followingTarget, near.handle());
  EXPECT_FLOAT_EQ(bullet.gameObject().Rotation(), 0);
  // One unit along (3, 4) / 5 is (0.6, 0.8). The rotation stays 0 because isRotate is off; only
  // the path bends to the target.
  EXPECT_NEAR(bullet.gameObject().Position().x, 0.6f, 1e-4f);
  EXPECT_NEAR(bullet.gameObject().Position().y, 0.8f, 1e-4f);
}

// A grounded foe's origin is at its feet: a missile steering there would hit the floor first.
TEST_F(Strategies, AMissileSteersAtTheMiddleOfItsPreysColliderNotItsFeet) {
  // The collider's offset follows the object's scale: with scale -1 an offset of 0.5 puts the
  // middle at 6 - 0.5 = 5.5.
  const struct {
    Vec2 offset;
    float scaleX;
    Vec2 middle;
  } cases[] = {{{0, 0.45f}, 1, {6, 0.45f}}, {{0.5f, 1}, -1, {5.5f, 1}}};
  for (const auto& c : cases) {
    GameObject& prey = MakeEntity("Prey", {6, 0}, FactionsType::Hostile);
    prey.transform().localScale.x = c.scaleX;
    prey.AddComponent<engine::physics::BoxCollider2D>().SetOffset(c.offset);
    auto straight = std::make_shared<game::BT_MissileMove>();
    straight->isRotate = false;
    BulletHandler& bullet = Fire(straight, {0, 0}, {1, 0}, 50);
    world.Tick();
    // The bullet starts at the origin and flies one unit, so it ends at the middle's direction
    // with length 1.
    const float length = std::sqrt(c.middle.SqrLength());
    EXPECT_NEAR(bullet.gameObject().Position().x, c.middle.x / length, 1e-4f) << c.scaleX;
    EXPECT_NEAR(bullet.gameObject().Position().y, c.middle.y / length, 1e-4f) << c.scaleX;
    // Left in place, this prey would compete with the next case's at the same spot.
    world.Destroy(prey);
    world.Destroy(bullet.gameObject());
    world.Tick();
  }
}

TEST_F(Strategies, AMissileChoosesTheNearestItMayHitAndTheFirstFoundOfATie) {
  // First and Second are both 5 away, so only the order in which they are found decides. The ally
  // at distance 1 is nearer but not hit by default.
  GameObject& first = MakeEntity("First", {5, 0}, FactionsType::Hostile);
  MakeEntity("Second", {-5, 0}, FactionsType::Hostile);
  MakeEntity("Ally", {1, 0}, FactionsType::Friendly);
  world.Tick();
  BulletHandler& bullet = Fire(std::make_shared<game::BT_MissileMove>(), {0, 0}, {1, 0}, 0);
  EXPECT_EQ(game::BT_MissileMove::GetTarget(bullet.gameObject()), &first);
  // With the sides swapped, the creator at distance 0 wins over the ally at 1.
  BulletHandler& friendly =
      Fire(std::make_shared<game::BT_MissileMove>(), {0, 0}, {1, 0}, 0, [](BulletData& d) { d.hitFoe = false, d.hitAlly = true; });
  EXPECT_EQ(game::BT_MissileMove::GetTarget(friendly.gameObject()), creator) << "the creator is the nearest ally";
}

TEST_F(Strategies, AMissileHittingBothSidesTakesTheFirstMadeOfATieAndNeverAShot) {
  // The hostile is made first, the friendly second: a walk side by side would offer the friendly first.
  GameObject& hostile = MakeEntity("Hostile", {3, 10}, FactionsType::Hostile);
  MakeEntity("Friendly", {-3, 10}, FactionsType::Friendly);
  const auto both = [](BulletData& d) { d.hitFoe = true, d.hitAlly = true; };
  BulletHandler& boxedShot = Fire(std::make_shared<game::BT_MissileMove>(), {0, 10}, {1, 0}, 0, both);
  // Tag, Entity and box make this shot look like any other target, and at distance 0 it would be
  // the nearest. It must still be passed over, which leaves the two entities at distance 3.
  boxedShot.gameObject().SetTag("Entity");
  boxedShot.gameObject().AddComponent<engine::physics::BoxCollider2D>();
  world.Tick();
  BulletHandler& bullet = Fire(std::make_shared<game::BT_MissileMove>(), {0, 10}, {1, 0}, 0, both);
  EXPECT_EQ(game::BT_MissileMove::GetTarget(bullet.gameObject()), &hostile);
}

TEST_F(Strategies, AMissileWithNothingToHitReturnsToItsCreatorWithATenthOfItsLife) {
  // Within reach, but hitFoe is turned off below, so it does not count as a target.
  MakeEntity("Prey", {5, 0}, FactionsType::Hostile);
  BulletHandler& bullet = Fire(std::make_shared<game::BT_MissileMove>(), {0, 3}, {1, 0}, 0, [](BulletData& d) {
    d.hitFoe = false;  // and no allies either: nothing qualifies
  });
  world.Tick();
  EXPECT_EQ(bullet.bulletInfo->bulletMovement.followingTarget, creator->handle());
  // The step ages the bullet before it moves.
  EXPECT_NEAR(bullet.bulletInfo->durationTimer, (5 - 0.02f) / 10, 1e-5f);
  world.Tick();
  // Just one more step is taken off, giving 0.478. Another search would have cut the life to a
  // tenth again.
  EXPECT_NEAR(bullet.bulletInfo->durationTimer, (5 - 0.02f) / 10 - 0.02f, 1e-5f) << "no new search while the creator is followed";
}

TEST_F(Strategies, ADroneRisesMirroredToItsSideThenHangs) {
  const struct {
    Vec2 fired;
    float scaleX;
  } cases[] = {{{-1, 0}, -1}, {{0.3f, 0}, 1}, {{0, 0}, 1}};
  for (const auto& c : cases) {
    auto tween = std::make_shared<game::BT_DroneRiseMove>();
    // Lies between two steps, so rounding cannot change the count: five steps reach 0.10, the
    // sixth at 0.12 is too late.
    tween->endTime = 0.11f;
    BulletHandler& drone = Fire(tween, {0, 0}, c.fired, 10);
    // Three ticks more than the rise takes, to show that the drone then stays at its height.
    world.Tick(8);
    EXPECT_FLOAT_EQ(drone.gameObject().transform().localScale.x, c.scaleX) << c.fired.x;
    // Five steps of 0.02 s at speed 10 make a rise of 1. The fired direction decides only the
    // mirroring, with 0 counting as right, and never moves the drone sideways.
    EXPECT_NEAR(drone.gameObject().Position().y, 5 * 0.02f * 10, 1e-4f) << c.fired.x;
    EXPECT_NEAR(drone.gameObject().Position().x, 0, 1e-5f);
    world.Destroy(drone.gameObject());
  }
}

TEST_F(Strategies, CarryingStrategiesFollowTheirObjectAndLetGoWhenItIsGone) {
  auto stay = std::make_shared<game::BT_CreatorMove>();
  stay->offset = {1, 2};
  // Fired before the carrying bullet, and so moved before it in each step; the positions below
  // depend on this order.
  BulletHandler& staying = Fire(stay, {9, 9}, {1, 0}, 10);
  auto carry = std::make_shared<game::BT_AdsorbBulletMove>();
  carry->offset = {0, -1};
  BulletHandler& carrying = Fire(carry, {0, 3}, {1, 0}, 50);
  world.Tick();
  // The carrying bullet flies from (0, 3) to (1, 3) and puts the creator at its offset (0, -1)
  // from there, at (1, 2).
  EXPECT_NEAR(creator->Position().x, 1, 1e-4f);
  EXPECT_NEAR(creator->Position().y, 2, 1e-4f);
  // The creator moved after the staying bullet's step.
  EXPECT_NEAR(staying.gameObject().Position().x, 1, 1e-4f);

  world.Destroy(*creator);
  world.Tick();
  // Both bullets depend on the creator, so losing it ends them.
  EXPECT_FALSE(staying.IsLive());
  EXPECT_FALSE(carrying.IsLive());

  auto collide = std::make_shared<game::BT_Boss1CollideMove>();
  collide->height = 4;
  collide->offset = {1, 0};
  // The old creator is gone and Fire takes a handle from this pointer, so it needs a living one
  // first.
  creator = &MakeEntity("Creator2", {0, 0}, FactionsType::Friendly);
  GameObject& target = MakeEntity("Target", {0, 0}, FactionsType::Hostile);
  BulletHandler& ram = Fire(collide, {0, 0}, {1, 0}, 50);
  // Set by hand after Fire, so the strategy has its target from the first step without a search.
  ram.bulletInfo->bulletMovement.followingTarget = target.handle();
  world.Tick();
  // The ram advances to (1, 0); its offset adds 1 in x and its height 4 in y, which puts the
  // target at (2, 4).
  EXPECT_NEAR(target.Position().x, 2, 1e-4f);
  EXPECT_NEAR(target.Position().y, 4, 1e-4f);
  world.Destroy(target);
  world.Tick();
  // Losing a carried target only clears the handle. The ram flies on, unlike the bullets above
  // that lost their creator.
  EXPECT_TRUE(ram.bulletInfo->bulletMovement.followingTarget.IsNull());
  EXPECT_TRUE(ram.IsLive());

  auto drill = std::make_shared<game::BT_DrillbitMove>();
  drill->height = 1;
  drill->isRelative = true;
  GameObject& below = MakeEntity("Below", {0, -3}, FactionsType::Hostile);
  BulletHandler& bit = Fire(drill, {0, 5}, {1, 0}, 50);
  bit.bulletInfo->bulletMovement.followingTarget = below.handle();
  world.Tick();
  // Height 1 is measured from the target: -3 + 1 = -2. The level flight itself adds nothing in y.
  EXPECT_NEAR(bit.gameObject().Position().y, -2, 1e-4f);
  // A second snap would take the bit to 10 + 1 = 11.
  below.SetPosition({0, 10, 0});
  world.Tick();
  EXPECT_NEAR(bit.gameObject().Position().y, -2, 1e-4f) << "snaps once";
}

}  // namespace
