// Speed of the physics service on the shapes the game gives it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "engine/tilemap/tile_box_shape.h"

namespace {

using namespace engine;

// Layer numbers, not masks: a collider or object takes the number itself, while a query takes the
// bits that LayerBit makes from it.
constexpr int kGround = 3;
constexpr int kEntity = 8;

physics::BodyId StaticBody(physics::PhysicsWorld& world) {
  physics::BodyDef d;
  d.type = physics::BodyType::Static;
  return world.CreateBody(d);
}

// Rotation is fixed so that pushes and contacts can't tip the capsule over.
physics::BodyId Character(physics::PhysicsWorld& world, Vec2 at) {
  physics::BodyDef d;
  d.position = at;
  d.mass = 1;
  d.fixedRotation = true;
  const physics::BodyId b = world.CreateBody(d);
  physics::ColliderDef c;
  c.shape = physics::CapsuleShape{{0.5f, 1.0f}};
  c.layer = kEntity;
  world.AddCollider(b, c);
  return b;
}

// One fixed step with 60 walking bodies on a tile floor, plus the 500 circle casts that the
// bullets of a busy fight make in that step.
void BM_StepWith60BodiesAnd500CircleCasts(benchmark::State& state) {
  physics::PhysicsWorld world;
  tilemap::TileMap map;
  map.AddLayer("Ground");
  // Both corners are filled too, so the floor is the five rows -5 to -1; the walls at the two ends
  // hold the pushed bodies in.
  map.BoxFill("Ground", {-80, -5}, {80, -1}, 1);
  map.BoxFill("Ground", {-80, 0}, {-78, 20}, 1);
  map.BoxFill("Ground", {78, 0}, {80, 20}, 1);
  physics::ColliderDef floor;
  floor.shape = tilemap::TileBoxShape(map, tilemap::TileLayerKind::Solid);
  floor.layer = kGround;
  world.AddCollider(StaticBody(world), floor);
  std::vector<physics::BodyId> bodies;
  for (int i = 0; i < 60; ++i) {
    // Bodies stand 2 units apart from x = -60 to 58, at heights 0.5, 1.5 and 2.5 in turn, so two
    // in three start higher up.
    bodies.push_back(Character(world, {-60.0f + 2.0f * i, 0.5f + (i % 3)}));
  }
  // One simulated second (50 x 0.02) lets the bodies settle, to keep their landing out of the
  // timed steps.
  for (int i = 0; i < 50; ++i) world.Step(0.02f);
  physics::QueryFilter hits;
  hits.layers = physics::LayerBit(kEntity) | physics::LayerBit(kGround);
  int frame = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      // Neighbours are pushed opposite ways and swap every 50 frames: in frame 0 body 0 gets -20
      // and body 1 gets 20, in frame 50 the reverse. This keeps bodies meeting without a lasting
      // push to one side.
      world.AddForce(bodies[i], {(frame / 50 + i) % 2 ? 20.0f : -20.0f, 0});
    }
    world.Step(0.02f);
    std::size_t found = 0;
    for (int c = 0; c < 500; ++c) {
      // Starts run from (-70, 0.2) to about (69.7, 3.2), so the first casts skim the floor and the
      // last pass well above it.
      const Vec2 from{-70.0f + 0.28f * c, 0.2f + 0.006f * c};
      found += world.CircleCastAll(from, 0.2f, {1, 0.1f}, 0.5f, hits).size();
    }
    benchmark::DoNotOptimize(found);
    ++frame;
  }
}
BENCHMARK(BM_StepWith60BodiesAnd500CircleCasts)->Unit(benchmark::kMicrosecond);

// The same through a World: components, transform push and pull, contact callbacks, and the
// casts through Physics2D.
void BM_WorldStepWith60BodiesAnd500CircleCasts(benchmark::State& state) {
  World world(WorldOptions{.logToStderr = false});
  world.layers().SetName(kGround, "Ground");
  GameObject& level = world.CreateObject("Level");
  level.SetLayer(kGround);
  auto& tiles = level.AddComponent<tilemap::Tilemap>();
  // Level, bodies, forces and casts repeat the numbers of the bench above; change both together,
  // or the gap between their times no longer shows the cost of the component layer.
  tiles.map.AddLayer("Ground");
  tiles.map.BoxFill("Ground", {-80, -5}, {80, -1}, 1);
  tiles.map.BoxFill("Ground", {-80, 0}, {-78, 20}, 1);
  tiles.map.BoxFill("Ground", {78, 0}, {80, 20}, 1);
  level.AddComponent<tilemap::TilemapCollider2D>();
  std::vector<physics::Rigidbody2D*> bodies;
  for (int i = 0; i < 60; ++i) {
    GameObject& o = world.CreateObject("Walker");
    o.SetLayer(kEntity);
    o.SetPosition({-60.0f + 2.0f * i, 0.5f + (i % 3)});
    auto& rb = o.AddComponent<physics::Rigidbody2D>();
    rb.fixedRotation = true;
    o.AddComponent<physics::CapsuleCollider2D>().SetSize({0.5f, 1.0f});
    bodies.push_back(&rb);
  }
  world.Tick(50);
  auto& physicsService = physics::PhysicsService::Of(world);
  const physics::LayerMask hits = physics::LayerBit(kEntity) | physics::LayerBit(kGround);
  int frame = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      bodies[i]->AddForce({(frame / 50 + i) % 2 ? 20.0f : -20.0f, 0});
    }
    // Steps the physics service directly, as a whole Tick would time the rest of the frame too.
    physicsService.FixedStep();
    std::size_t found = 0;
    for (int c = 0; c < 500; ++c) {
      const Vec2 from{-70.0f + 0.28f * c, 0.2f + 0.006f * c};
      found += physics::Physics2D::CircleCastAll(from, 0.2f, {1, 0.1f}, 0.5f, hits).size();
    }
    benchmark::DoNotOptimize(found);
    ++frame;
  }
}
BENCHMARK(BM_WorldStepWith60BodiesAnd500CircleCasts)->Unit(benchmark::kMicrosecond);

// One area-effect or bullet hit query among 200 entities.
void BM_OverlapCircleAmong200Bodies(benchmark::State& state) {
  physics::PhysicsWorld world;
  // There is no floor here, so gravity would pull the bodies out of the grid that the queries look
  // at.
  world.SetGravity({0, 0});
  for (int i = 0; i < 200; ++i) Character(world, {(i % 20) * 2.5f, (i / 20) * 2.5f});
  world.Step(0.02f);
  physics::QueryFilter filter;
  filter.layers = physics::LayerBit(kEntity);
  int k = 0;
  for (auto _ : state) {
    // Steps of 2.6 and 2.7 differ from the grid's 2.5, so the circle meets bodies at changing
    // offsets; 19 and 9 share no factor, so 171 places are visited before one repeats.
    const Vec2 at{(k % 19) * 2.6f, (k % 9) * 2.7f};
    benchmark::DoNotOptimize(world.OverlapCircleAll(at, 1.5f, filter));
    ++k;
  }
}
BENCHMARK(BM_OverlapCircleAmong200Bodies)->Unit(benchmark::kMicrosecond);

// The level's collider rebuild: a 600 x 600 solid block holding ten 30 x 20 rooms, each with a
// platform, as the tile map collider does it (merge, then new fixtures for both pieces).
void BM_RebuildCollidersOf600By600MapWithTenRooms(benchmark::State& state) {
  physics::PhysicsWorld world;
  tilemap::TileMap map;
  map.AddLayer("Ground");
  map.AddLayer("Platform", tilemap::TileLayerKind::Platform);
  map.BoxFill("Ground", {-300, -300}, {299, 299}, 1);
  for (int r = 0; r < 10; ++r) {
    // Rooms step by 45 and 37 cells, more than their 30 x 20, so they don't touch; the last spans
    // (155, 133) to (184, 152), still inside the block.
    const tilemap::Cell at{-250 + 45 * r, -200 + 37 * r};
    map.BoxFill("Ground", at, {at.x + 29, at.y + 19}, tilemap::kNoTile);
    map.BoxFill("Platform", {at.x + 5, at.y + 8}, {at.x + 12, at.y + 8}, 2);
  }
  world.SetPlatformLayer(9);
  const physics::BodyId body = StaticBody(world);
  physics::ColliderDef def;
  def.layer = kGround;
  // Both colliders are made once and only get new shapes in the loop, so a pass times the merge
  // and the swap, not the making of bodies.
  const physics::ColliderId solid = world.AddCollider(body, def);
  def.layer = 9;
  const physics::ColliderId platform = world.AddCollider(body, def);
  std::size_t boxes = 0;
  for (auto _ : state) {
    auto ground = tilemap::TileBoxShape(map, tilemap::TileLayerKind::Solid);
    // Counts the merged boxes of the solid layer only; the platforms are left out of the counter.
    boxes = ground.boxes.size();
    world.SetShape(solid, ground, {});
    world.SetShape(platform, tilemap::TileBoxShape(map, tilemap::TileLayerKind::Platform), {});
  }
  state.counters["boxes"] = static_cast<double>(boxes);
}
BENCHMARK(BM_RebuildCollidersOf600By600MapWithTenRooms)->Unit(benchmark::kMillisecond);

}  // namespace
