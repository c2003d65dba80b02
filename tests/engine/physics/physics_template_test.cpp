/*
 * Writes JSON templates into a temporary asset folder, instantiates them in a World and checks
 * that the authored fields arrive in live components and in what Physics2D finds. In both tests
 * the physics types are registered and the layer is named before Instantiate, because the
 * templates refer to both by name.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "tests/engine/core/temp_assets.h"

namespace engine::physics {
namespace {

TEST(PhysicsTemplates, AuthoredBodiesAndCollidersComeAliveAndClone) {
  testing_support::TempAssets assets;
  assets.Write("Entity/Crate.json", R"({"name": "Crate", "layer": "Ground",
    "components": [
      {"type": "Rigidbody2D", "fields": {"mass": 2, "gravityScale": 0, "fixedRotation": true}},
      {"type": "BoxCollider2D", "fields": {"size": [2, 1], "offset": [0.5, 0], "isTrigger": true,
                                           "sharedMaterial": {"friction": 0, "bounciness": 0.5},
                                           "excludeLayers": 16}},
      {"type": "PolygonCollider2D", "fields": {"points": [[0, 0], [1, 0], [0, 1]]}}
    ]})");
  World world(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
  RegisterPhysicsTypes(world.registry());
  world.layers().SetName(3, "Ground");
  GameObject& crate = world.Instantiate("Entity/Crate", Vec3{10, 0, 0}, 0);
  const auto& rb = crate.Get<Rigidbody2D>();
  EXPECT_EQ(rb.mass, 2);
  EXPECT_TRUE(rb.fixedRotation);
  const auto& box = crate.Get<BoxCollider2D>();
  EXPECT_EQ(box.size, (Vec2{2, 1}));
  EXPECT_TRUE(box.isTrigger);
  EXPECT_EQ(box.sharedMaterial.bounciness, 0.5f);
  EXPECT_EQ(box.excludeLayers, 16u);
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  // The box is 2 wide and shifted by 0.5, so around x = 10 it spans 9.5 to 11.5. Without the
  // offset it would end at 11, and the polygon does not reach this point, so a hit proves that
  // size and offset were both applied.
  const auto hit = Physics2D::OverlapPoint({11.4f, 0.4f}, LayerBit(3));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject(), &crate);

  GameObject& copy = world.Clone(crate);
  // Moves the copy away from the original, so that a hit near -20 can come from the copy alone. A
  // body shared by both would have dragged the crate along.
  copy.Get<Rigidbody2D>().Teleport({-20, 0});
  EXPECT_NE(copy.Get<Rigidbody2D>().bodyId(), rb.bodyId());
  EXPECT_EQ(copy.Get<BoxCollider2D>().size, (Vec2{2, 1}));
  const auto copyHit = Physics2D::OverlapPoint({-19.6f, 0.4f});
  ASSERT_TRUE(copyHit);
  EXPECT_EQ(copyHit->gameObject(), &copy);
  world.Tick(5);
  EXPECT_EQ(crate.Position().xy(), (Vec2{10, 0})) << "gravity scale 0 keeps it in place";
}

TEST(PhysicsTemplates, AuthoredTileLayersBuildTheMapAndItsColliders) {
  testing_support::TempAssets assets;
  assets.Write("Room/Small.json", R"({"name": "Room", "layer": "Ground",
    "components": [
      {"type": "Tilemap", "fields": {"layers": [
        {"name": "Middle", "kind": "Solid", "runs": [{"x": -2, "y": 0, "length": 5, "tile": 3},
                                                     {"x": 0, "y": 1, "length": 0, "tile": 3}]},
        {"name": "Deco", "kind": "Decoration", "runs": [{"x": 0, "y": 5, "length": 2, "tile": 9}]}]}},
      {"type": "TilemapCollider2D"}
    ]})");
  World world(WorldOptions{.assetsRoot = assets.root(), .logToStderr = false});
  std::vector<std::string> errors;
  world.log().AddListener([&](std::string_view m, LogType t, std::string_view) {
    // Other log types are left out, so the count below covers errors alone.
    if (t == LogType::Error) errors.emplace_back(m);
  });
  RegisterPhysicsTypes(world.registry());
  world.layers().SetName(3, "Ground");
  GameObject& room = world.Instantiate("Room/Small", Vec3{10, 0, 0}, 0);
  const auto& map = room.Get<tilemap::Tilemap>().map;
  EXPECT_EQ(map.Get("Middle", {-2, 0}), 3);
  EXPECT_EQ(map.Get("Middle", {2, 0}), 3);
  // The run starts at x = -2 with length 5 and fills -2 to 2, so 3 is the first empty cell.
  EXPECT_FALSE(map.Has("Middle", {3, 0}));
  EXPECT_EQ(map.Get("Deco", {1, 5}), 9);
  ASSERT_EQ(errors.size(), 1u);
  // The run of length 0 is reported by its index, counted from 0, and the rest of the map is still
  // built.
  EXPECT_NE(errors[0].find("runs[1]"), std::string::npos) << errors[0];
  // With the room at x = 10, world 8.5 is local -1.5, which lies in the filled cell -2.
  EXPECT_TRUE(Physics2D::OverlapPoint({8.5f, 0.5f}, LayerBit(3)));
  // Local (0.5, 5.5) lies in a Deco cell that holds tile 9: a Decoration layer has tiles but gets
  // no collider.
  EXPECT_FALSE(Physics2D::OverlapPoint({10.5f, 5.5f}));
}

}  // namespace
}  // namespace engine::physics
