/*
 * Checks how enemy behaviour tasks pick, keep and lose a target, and how a point is matched to a
 * ground tile. The enemy tests share one pattern: spawn an enemy from the pool, swap its authored
 * tree for a one-task tree, then call Step, which ticks the world before the tree. Results are
 * read from the tree's "Target" variable, the threat list, the enemy's transform or the director's
 * credits. The last test runs no tree and queries the tile maps registered with the director.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/tilemap/cell.h"
#include "game/combat/entity.h"
#include "game/combat/summon_handler.h"
#include "game/run/scene_director_manager.h"
#include "tests/game/combat/enemy_world.h"

using namespace engine;
using game::Entity;
using game::SceneDirectorManager;

namespace {

struct EnemyTargeting : enemy_test::EnemyWorld {
  void SetUp() override {
    // The base must run first: it creates the world and hero that Map and Place use. The floor row
    // is at y = 0, so its top is y = 1 and the hero's feet start just above it.
    EnemyWorld::SetUp();
    Map({"                                                            ",
         "############################################################"});
    Place(*hero, {1010, 1.05f});
  }
  // A friendly fighter with a box, as the target queries find them.
  GameObject& Ally(Vec2 at) {
    GameObject& o = world->CreateObject("Ally");
    o.SetTag("Entity");
    o.SetLayer(world->layers().NameToLayer("Entity"));
    o.SetPosition({at.x, at.y, 0});
    // A trigger gives overlap queries a shape to find without blocking other bodies.
    o.AddComponent<physics::BoxCollider2D>().isTrigger = true;
    o.AddComponent<Entity>().factionsType = game::FactionsType::Friendly;
    return o;
  }
};

TEST_F(EnemyTargeting, HunterSwitchesToTheTopThreatAtTheNextHalfSecondCheck) {
  GameObject& enemy = Spawn("TestWalker", {1014, 1.05f});
  auto tree = OwnTree(enemy, enemy_test::OneTask("TargetUpdate"));
  Step(*tree);
  ASSERT_EQ(Target(*tree), hero);
  EXPECT_TRUE(enemy.Get<Entity>().entityThreat.Has(hero->handle())) << "the first target enters the list";
  // Another fighter joins and hurts it more than the player did.
  GameObject& ally = Ally({1020, 1.5f});
  enemy.Get<Entity>().AddThreat(&ally, 50);
  int steps = 1;
  // The cap of 60 ends the loop if the target never changes, so a failure shows up in the
  // expectations instead of hanging.
  while (Target(*tree) == hero && steps < 60) {
    Step(*tree);
    ++steps;
  }
  EXPECT_EQ(Target(*tree), &ally);
  // The first check runs in step 1; 25 more steps of 0.02 s make 0.5 s, hence 26.
  EXPECT_EQ(steps, 26) << "the check after the first, 0.5 s later";
}

struct RecycleCase {
  const char* name;
  float distance;
  bool isRecycle;
  bool noPlayer;
  bool recycled;
};

// The flyer costs 9.5: the refund is the cost truncated.
TEST_F(EnemyTargeting, EnemyLeftBehindIsParkedAndRefundsItsCost) {
  const RecycleCase cases[] = {
      {"far", 60, true, false, true},
      {"far, recycling off", 60, false, false, false},
      {"within 48", 40, true, false, false},
      {"no player to measure to", 60, true, true, false},
  };
  for (const RecycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& enemy = Spawn("TestFlyer", {1010 + c.distance, 1.5f});
    auto tree = OwnTree(enemy, enemy_test::OneTask("TargetUpdate", std::string("\"isRecycle\": ") +
                                                                      (c.isRecycle ? "true" : "false")));
    // Read after the spawn, so the difference covers only what the steps below refund: 9 for a
    // cost of 9.5.
    const int credits = SceneDirectorManager::EnemyCredits();
    if (c.noPlayer) {  // between scenes: no character at all
      hero->SetActive(false);
      game::NetworkManager::SetMinePlayer(nullptr);
    }
    for (int i = 0; i < 3; ++i) Step(*tree);
    // Restored before the expectations, so the next case again has a player to measure to.
    hero->SetActive(true);
    game::NetworkManager::SetMinePlayer(hero);
    EXPECT_EQ(!enemy.activeSelf(), c.recycled);
    EXPECT_EQ(SceneDirectorManager::EnemyCredits() - credits, c.recycled ? 9 : 0);
    enemy.SetActive(false);
  }
}

TEST_F(EnemyTargeting, LockOnLeavesOnlyTheNewTargetAndFacesIt) {
  for (float side : {-1.0f, 1.0f}) {
    GameObject& enemy = Spawn("TestWalker", {1010 - 5 * side, 1.05f});
    // Starts facing away so that the turn is visible: with side = -1 the enemy stands at 1015,
    // right of the hero, and must flip from 1 to -1.
    enemy.transform().localScale.x = -side;
    GameObject& earlier = Ally({1040, 1.5f});
    Entity& e = enemy.Get<Entity>();
    e.AddThreat(&earlier, 500);
    auto tree = OwnTree(enemy, enemy_test::OneTask("TargetNearEnemyUpdate"));
    Step(*tree);
    EXPECT_EQ(Target(*tree), hero);
    ASSERT_EQ(e.entityThreat.threatList.size(), 1u);
    EXPECT_EQ(e.entityThreat.threatList[0].first, hero->handle());
    EXPECT_EQ(e.entityThreat.threatList[0].second, 99999);
    EXPECT_EQ(enemy.transform().localScale.x, side) << "faces the target";
    enemy.SetActive(false);
    earlier.SetActive(false);
  }
}

// Ground all around the creator but for a few open cells: the summon comes back on one of them.
TEST_F(EnemyTargeting, SummonLeftBehindReappearsNearItsCreatorOnAnEmptyCell) {
  std::vector<std::string> rows(21, std::string(21, '#'));
  // Opens x 2004 to 2017 and y 8 to 13 around the creator. Space outside the block is at least
  // 10.5 away, so within the 10 allowed below only this pocket is empty.
  for (int y = 8; y <= 12; ++y) rows[y].replace(4, 13, std::string(13, ' '));
  Map(rows, 2000, 0);
  GameObject& creator = Ally({2010.5f, 10.5f});
  for (int seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    // Several seeds try different random picks, each repeatable.
    world->random().Seed(seed);
    GameObject& summon = Spawn("TestFlyer", {1050, 5});
    summon.AddComponent<game::SummonHandler>().creator = creator.handle();
    auto tree = OwnTree(summon, enemy_test::OneTask("TargetCreatorUpdate", "\"size\": 0.4"));
    Step(*tree);
    EXPECT_EQ(Target(*tree), &creator);
    const Vec2 at = summon.Position().xy();
    EXPECT_LE(Vec2::Distance(at, creator.Position().xy()), 10.0f);
    EXPECT_FALSE(SceneDirectorManager::HasGroundTile(at)) << at.x << ", " << at.y;
    // The tile check covers only the centre; the circle, with the task's size as radius, also
    // catches a spot too close to a wall.
    EXPECT_FALSE(physics::Physics2D::OverlapCircle(at, 0.4f, SceneDirectorManager::instance()->groundLayer));
    summon.SetActive(false);
  }
}

// The cell of a point is the one that contains it, in the map's own frame.
TEST_F(EnemyTargeting, GroundTileQueryTakesTheCellThatHoldsThePoint) {
  GameObject& o = world->CreateObject("Tiles");
  o.SetPosition({-10, 0, 0});
  auto& tiles = o.AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Ground");
  tiles.map.Set("Ground", {9, 0}, 1);   // world x -1 .. 0
  tiles.map.Set("Ground", {12, 0}, 1);  // world x 2 .. 3
  SceneDirectorManager::GroundTileMap().push_back(tiles.HandleAs<tilemap::Tilemap>());
  const struct {
    Vec2 point;
    // With the map shifted by -10, x = 1.6 is 11.6 locally and belongs to empty cell 11, where
    // rounding would hit 12. Likewise y = -0.2 belongs to row -1, where truncating would hit row
    // 0. x = 2.0 shows that a cell includes its left edge.
    bool tile;
  } cases[] = {{{-0.7f, 0.2f}, true}, {{0.3f, 0.2f}, false}, {{1.6f, 0.2f}, false}, {{2.0f, 0.9f}, true}, {{2.5f, -0.2f}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(SceneDirectorManager::HasGroundTile(c.point), c.tile) << c.point.x << ", " << c.point.y;
}

}  // namespace
