/*
 * Builds colliders from a tile map and checks them against the map through physics queries and a
 * moving body. The fixture gives solid and platform tiles separate physics layers on one static
 * body. Edits to the map reach the physics world when Sync is called, which returns true if it
 * rebuilt and false if nothing had changed.
 */
#include "engine/tilemap/tile_map_colliders.h"

#include <gtest/gtest.h>

namespace engine::tilemap {
namespace {

constexpr int kGround = 3;
constexpr int kPlatform = 9;

class TileColliderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world and the collider layers must name the same platform layer, or platform tiles would
    // not act as one-way.
    world.SetPlatformLayer(kPlatform);
    physics::BodyDef d;
    d.type = physics::BodyType::Static;
    body = world.CreateBody(d);
    map.AddLayer("Ground", TileLayerKind::Solid);
    map.AddLayer("Platform", TileLayerKind::Platform);
    layers.solid = kGround;
    layers.platform = kPlatform;
  }

  // Every cell centre in the area is solid in the physics world exactly when the map says so.
  void ExpectCollidersMatchTiles(CellRect area) {
    physics::QueryFilter ground;
    ground.layers = physics::LayerBit(kGround);
    physics::QueryFilter platform;
    platform.layers = physics::LayerBit(kPlatform);
    for (int y = area.min.y; y <= area.max.y; ++y) {
      for (int x = area.min.x; x <= area.max.x; ++x) {
        // The centre is half a cell from the cell's borders, so the result does not hang on how
        // touching boxes treat their shared edges.
        const CellCorner c = CellCenter({x, y});
        EXPECT_EQ(world.OverlapPoint({c.x, c.y}, ground).has_value(),
                  map.HasAny(TileLayerKind::Solid, {x, y}))
            << x << "," << y;
        EXPECT_EQ(world.OverlapPoint({c.x, c.y}, platform).has_value(),
                  map.HasAny(TileLayerKind::Platform, {x, y}))
            << x << "," << y;
      }
    }
  }

  physics::PhysicsWorld world;
  physics::BodyId body;
  TileMap map;
  TileColliderLayers layers;
  TileMapColliders colliders;
};

TEST_F(TileColliderScene, CollidersMatchTilesAfterBoxFillAndErase) {
  map.BoxFill("Ground", {-12, -12}, {11, 11}, 1);
  map.BoxFill("Ground", {-6, -4}, {5, 3}, kNoTile);
  map.BoxFill("Platform", {-3, -1}, {2, -1}, 5);
  EXPECT_TRUE(colliders.Sync(world, body, map, layers));
  // The area reaches two cells beyond the filled block, which catches colliders that spill over
  // its edge.
  ExpectCollidersMatchTiles({{-14, -14}, {13, 13}});

  // A batch of edits: one rebuild.
  map.Erase("Ground", {-12, -12});
  map.BoxFill("Ground", {8, 8}, {11, 11}, kNoTile);
  map.Set("Ground", {0, 0}, 2);
  map.Erase("Platform", {0, -1});
  EXPECT_TRUE(colliders.Sync(world, body, map, layers));
  EXPECT_FALSE(colliders.Sync(world, body, map, layers)) << "nothing changed since";
  ExpectCollidersMatchTiles({{-14, -14}, {13, 13}});
}

TEST_F(TileColliderScene, ABodyStandsOnTheMergedFloorAndPassesUpThroughPlatformTiles) {
  // The top row of the floor is cell row -1, so its surface is at y 0. A capsule one unit high
  // rests there with its centre at 0.5.
  map.BoxFill("Ground", {-20, -3}, {20, -1}, 1);
  map.BoxFill("Platform", {-2, 2}, {2, 2}, 5);
  colliders.Sync(world, body, map, layers);
  physics::BodyDef d;
  d.position = {0, 0.5f};
  d.mass = 1;
  d.fixedRotation = true;
  const physics::BodyId b = world.CreateBody(d);
  physics::ColliderDef c;
  c.shape = physics::CapsuleShape{{0.5f, 1.0f}};
  world.AddCollider(b, c);
  // Half a second of steps lets the body settle on the floor before the jump.
  for (int i = 0; i < 25; ++i) world.Step(0.02f);
  EXPECT_NEAR(world.GetPosition(b).y, 0.5f, 0.05f);
  world.SetVelocity(b, {0, 9});
  // Three seconds cover the jump and the landing. A platform that blocked from below would send
  // the body back to 0.5; standing on the row's top at y 3 puts its centre at 3.5.
  for (int i = 0; i < 150; ++i) world.Step(0.02f);
  EXPECT_NEAR(world.GetPosition(b).y, 3.5f, 0.05f) << "stands on the platform row at y 2";
}

}  // namespace
}  // namespace engine::tilemap
