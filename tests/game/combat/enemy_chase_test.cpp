#include <gtest/gtest.h>

#include "engine/physics/rigidbody_2d.h"
#include "tests/game/combat/enemy_world.h"

using namespace engine;

namespace {

using EnemyChase = enemy_test::EnemyWorld;

// The walker starts on a one-way platform walled at its far end; the player stands on a ledge
// beyond a gap, lower than the platform and higher than the floor. The only way is down
// through the platform, along the floor and up onto the ledge.
TEST_F(EnemyChase, WalkerDropsThroughThePlatformAndJumpsOntoTheLedgeToReachThePlayer) {
  Map({
      "#                          #",
      "#                          #",
      "#            #             #",
      "#            #             #",
      "#            #             #",
      "#============#             #",
      "#                          #",
      "#                          #",
      "#                 ######## #",
      "#                 ######## #",
      "#                 ######## #",
      "############################",
  });
  // Floor top y = 1, platform top y = 7, ledge top y = 4.
  Place(*hero, {1020.5f, 4.05f});
  GameObject& walker = Spawn("TestWalker", {1004.5f, 7.05f});
  auto& body = walker.Get<physics::Rigidbody2D>();

  bool dropped = false, jumped = false, reached = false;
  for (int step = 0; step < 20 * 50 && !reached; ++step) {
    world->Tick();
    dropped = dropped || body.isDroppingThroughPlatforms();
    jumped = jumped || body.velocity().y > 5;
    reached = Vec2::Distance(walker.Position().xy(), hero->Position().xy()) < 1.5f;
  }
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(reached) << "walker at " << walker.Position().x << ", " << walker.Position().y;
}

}  // namespace
