/*
 * Checks the tile map's cell arithmetic, its editing calls and the merging of tiles into boxes.
 * Tiles are written through the map by layer name, then read back through the map, the layer or
 * the merged boxes. The merge test compares boxes with the map cell by cell, so it does not depend
 * on how the cells are divided among boxes.
 */
#include "engine/tilemap/tile_map.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/tilemap/tile_box_merge.h"

namespace engine::tilemap {
namespace {

TEST(WorldToCell, FloorsNegativeCoordinates) {
  struct Case {
    float x, y;
    Cell cell;
  };
  // Truncation would put -0.01 in cell 0; flooring gives -1. A whole number such as -1.0 belongs
  // to the cell that starts there.
  const Case cases[] = {
      {0.0f, 0.0f, {0, 0}},     {0.99f, 1.0f, {0, 1}},    {-0.01f, -0.5f, {-1, -1}},
      {-1.0f, -1.0f, {-1, -1}}, {-1.5f, 2.5f, {-2, 2}},   {-32.5f, 31.9f, {-33, 31}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorldToCell(c.x, c.y), c.cell) << c.x << "," << c.y;
    const CellCorner corner = CellToWorld(c.cell);
    // The cell's left corner lies at or before x and less than one unit away: -1.5 is in cell -2,
    // which spans -2 to -1.
    EXPECT_LE(corner.x, c.x);
    EXPECT_GT(corner.x + 1, c.x);
  }
}

TEST(TileMap, CellsGetSetHasEraseAcrossChunksAndNegatives) {
  TileMap map;
  map.AddLayer("Middle");
  // Neighbours such as 31 and 32, or -32 and -33, lie on either side of a multiple of 32.
  const Cell cells[] = {{0, 0}, {-1, -1}, {31, 31}, {32, 0}, {-33, 64}, {-32, -32}};
  TileId id = 1;
  // Different ids let a tile stored in the wrong cell show up when it is read back.
  for (Cell c : cells) map.Set("Middle", c, id++);
  id = 1;
  for (Cell c : cells) {
    EXPECT_TRUE(map.Has("Middle", c));
    EXPECT_EQ(map.Get("Middle", c), id++);
  }
  EXPECT_FALSE(map.Has("Middle", {1, 0}));
  EXPECT_FALSE(map.Has("Missing", {0, 0}));
  EXPECT_EQ(map.FindLayer("Middle")->count(), 6);

  map.Erase("Middle", {-1, -1});
  EXPECT_FALSE(map.Has("Middle", {-1, -1}));
  EXPECT_EQ(map.FindLayer("Middle")->count(), 5);
  map.Set("Middle", {0, 0}, kNoTile);
  EXPECT_FALSE(map.Has("Middle", {0, 0}));
}

TEST(TileMap, BoxFillCoversInclusiveRectangleInAnyCornerOrder) {
  TileMap map;
  TileLayer& layer = map.AddLayer("Ground");
  const auto before = map.revision();
  map.BoxFill("Ground", {3, 2}, {-40, -5}, 7);
  EXPECT_GT(map.revision(), before);
  // Columns -40 to 3 are 44 and rows -5 to 2 are 8, as both corners are included.
  EXPECT_EQ(layer.count(), 44 * 8);
  CellRect bounds;
  ASSERT_TRUE(layer.Bounds(bounds));
  EXPECT_EQ(bounds, (CellRect{{-40, -5}, {3, 2}}));
  EXPECT_EQ(layer.Get({-40, 2}), 7);
  EXPECT_FALSE(layer.Has({4, 2}));

  // Filling with kNoTile erases. It removes 14 columns, -10 to 3, and leaves 30.
  map.BoxFill("Ground", {-10, -5}, {3, 2}, kNoTile);
  EXPECT_EQ(layer.count(), 30 * 8);
  EXPECT_FALSE(layer.Has({-10, 0}));
  EXPECT_TRUE(layer.Has({-11, 0}));
}

// The boxes cover exactly the solid cells of every solid layer, without overlap.
void ExpectBoxesMatchTiles(const TileMap& map, TileLayerKind kind, CellRect area) {
  std::set<std::pair<int, int>> covered;
  for (const CellRect& b : MergeCellsIntoBoxes(map, kind)) {
    for (int y = b.min.y; y <= b.max.y; ++y) {
      for (int x = b.min.x; x <= b.max.x; ++x) {
        // The insert fails if an earlier box already covered the cell.
        EXPECT_TRUE(covered.insert({x, y}).second) << "overlap at " << x << "," << y;
      }
    }
  }
  for (int y = area.min.y; y <= area.max.y; ++y) {
    for (int x = area.min.x; x <= area.max.x; ++x) {
      EXPECT_EQ(covered.count({x, y}) == 1, map.HasAny(kind, {x, y})) << x << "," << y;
    }
  }
}

TEST(MergeCellsIntoBoxes, FewBoxesCoverTheSolidCellsExactly) {
  TileMap map;
  map.AddLayer("Ground");
  map.AddLayer("Cover");
  map.AddLayer("Deco", TileLayerKind::Decoration);
  map.BoxFill("Ground", {-20, -20}, {19, 19}, 1);
  map.BoxFill("Ground", {-10, -5}, {5, 4}, kNoTile);  // a room
  map.BoxFill("Ground", {8, -15}, {15, -9}, kNoTile);  // another
  map.Set("Ground", {0, 0}, 1);                        // a lone block inside the room
  map.Set("Cover", {-10, 0}, 2);                       // a door cover on another solid layer
  map.BoxFill("Deco", {-50, -50}, {50, 50}, 3);        // decoration makes no boxes

  ExpectBoxesMatchTiles(map, TileLayerKind::Solid, {{-25, -25}, {25, 25}});
  // This is a ceiling, not an exact count: the 1386 solid cells must merge well, but the way they
  // are divided may change.
  EXPECT_LE(MergeCellsIntoBoxes(map, TileLayerKind::Solid).size(), 16u);

  map.Erase("Ground", {0, 0});
  // Merging again after an edit must give the new shape, here with a 3 x 3 block inside the room.
  map.BoxFill("Ground", {-3, -3}, {-1, -1}, 1);
  ExpectBoxesMatchTiles(map, TileLayerKind::Solid, {{-25, -25}, {25, 25}});
  // The map has no platform layer, which gives an empty list.
  EXPECT_TRUE(MergeCellsIntoBoxes(map, TileLayerKind::Platform).empty());
}

}  // namespace
}  // namespace engine::tilemap
