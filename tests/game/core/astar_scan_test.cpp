/*
 * Checks that a grid graph keeps the walkable cells of its last scan until AStarScan runs again
 * and reads the tilemap anew.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/nav/grid_graph.h"
#include "engine/nav/nav_service.h"
#include "engine/tilemap/tilemap.h"
#include "game/core/astar_manager.h"

using namespace engine;

TEST(AStarManager, ARescanSeesTheTilesAsTheyAreNow) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  world.AddService<nav::NavService>(world);
  auto& tiles = world.CreateObject("Level").AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Ground", tilemap::TileLayerKind::Solid);
  auto& graph = world.CreateObject("Graph").AddComponent<nav::GridGraph>();
  graph.width = graph.height = 8;
  game::AStarManager::AStarScan();
  EXPECT_TRUE(graph.Walkable({2, 1}));

  tiles.map.Set("Ground", {2, 1}, 1);  // the level generator places a tile
  EXPECT_TRUE(graph.Walkable({2, 1})) << "the graph keeps its last scan";
  EXPECT_EQ(game::AStarManager::AStarScan(), 1);
  // The tile is on a Solid layer, so its cell is now closed, while {1, 1} beside it stays open.
  EXPECT_FALSE(graph.Walkable({2, 1}));
  EXPECT_TRUE(graph.Walkable({1, 1}));
}
