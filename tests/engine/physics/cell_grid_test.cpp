#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/cell_grid.h"

namespace engine::physics {
namespace {

b2AABB Box(float x0, float y0, float x1, float y1) {
  b2AABB b;
  b.lowerBound = {x0, y0};
  b.upperBound = {x1, y1};
  return b;
}

// The grid never reads a fixture; plain tags stand in for them.
b2Fixture* Tag(std::uintptr_t n) { return reinterpret_cast<b2Fixture*>(n); }

std::vector<std::uintptr_t> Found(const CellGrid& grid, const b2AABB& box, bool& answered) {
  std::vector<std::uintptr_t> out;
  answered = grid.Query(box, [&](b2Fixture* f) { out.push_back(reinterpret_cast<std::uintptr_t>(f)); });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CellGrid, FindsEachItemOnceWhereverItsBoundsLie) {
  CellGrid grid;
  grid.Add(0, Tag(1), Box(-1, -1, 1, 1));          // across four cells about the origin
  grid.Add(1, Tag(2), Box(-1000, -2, 1000, -1.5f));  // too wide for cells
  grid.Add(2, Tag(3), Box(-37, -9, -34, -8.5f));     // in negative cells
  grid.Add(5, Tag(4), Box(6, 6, 6, 6));              // a point, with unused ids before it
  struct Case {
    const char* what;
    b2AABB box;
    std::vector<std::uintptr_t> found;
  };
  const Case cases[] = {
      {"the four cells of the first", Box(-2, -0.5f, 2, 0.5f), {1}},
      {"touching its corner", Box(1, 1, 1.5f, 1.5f), {1}},
      {"just off it", Box(1.01f, 1.01f, 1.5f, 1.5f), {}},
      {"the wide one far out", Box(700, -1.8f, 701, -1.7f), {2}},
      {"both near the origin", Box(-0.5f, -1.8f, 0.5f, 0), {1, 2}},
      {"negative cells", Box(-36, -8.8f, -35, -8.7f), {3}},
      {"a point item", Box(5.5f, 5.5f, 6.5f, 6.5f), {4}},
      {"nothing", Box(50, 50, 51, 51), {}},
  };
  for (const Case& c : cases) {
    bool answered = false;
    EXPECT_EQ(Found(grid, c.box, answered), c.found) << c.what;
    EXPECT_TRUE(answered) << c.what;
  }

  // Moved two cells over, then removed: found only where it is, then nowhere.
  grid.Move(0, Box(9, 1, 11, 3));
  bool answered = false;
  EXPECT_EQ(Found(grid, Box(-0.5f, -0.5f, 0.5f, 0.5f), answered), std::vector<std::uintptr_t>{});
  EXPECT_EQ(Found(grid, Box(10, 2, 10, 2), answered), std::vector<std::uintptr_t>{1});
  grid.Move(1, Box(-3, 20, 3, 21));  // the wide one now fits in cells
  EXPECT_EQ(Found(grid, Box(0, 20.5f, 0, 20.5f), answered), std::vector<std::uintptr_t>{2});
  EXPECT_EQ(Found(grid, Box(700, -1.8f, 701, -1.7f), answered), std::vector<std::uintptr_t>{});
  grid.Remove(0);
  grid.Remove(0);
  EXPECT_EQ(Found(grid, Box(10, 2, 10, 2), answered), std::vector<std::uintptr_t>{});
  // A proxy id taken again is a new item.
  grid.Add(0, Tag(9), Box(100, 100, 101, 101));
  EXPECT_EQ(Found(grid, Box(100.5f, 100.5f, 100.5f, 100.5f), answered), std::vector<std::uintptr_t>{9});
}

// Items wandering over many cells, as a crowd does, so that the cell table grows and entries are
// reused: every answer is the brute-force one.
TEST(CellGrid, AnswersAsABruteForceSearchWhileItemsWander) {
  CellGrid grid;
  std::vector<b2AABB> boxes;
  std::uint32_t seed = 12345;
  const auto next = [&seed](float range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * range;
  };
  const auto boxAt = [&](float x, float y) { return Box(x, y, x + 0.2f + next(3), y + 0.2f + next(3)); };
  for (int i = 0; i < 60; ++i) {
    boxes.push_back(boxAt(next(200) - 100, next(80) - 40));
    grid.Add(i, Tag(static_cast<std::uintptr_t>(i) + 1), boxes.back());
  }
  int found = 0;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 60; ++i) {
      const b2AABB& b = boxes[static_cast<std::size_t>(i)];
      // Mostly small steps, now and then a jump across the field.
      boxes[static_cast<std::size_t>(i)] = (i + round) % 7 == 0 ? boxAt(next(200) - 100, next(80) - 40)
                                                                 : boxAt(b.lowerBound.x + next(2) - 1, b.lowerBound.y + next(2) - 1);
      grid.Move(i, boxes[static_cast<std::size_t>(i)]);
    }
    for (int q = 0; q < 30; ++q) {
      const float x = next(200) - 100, y = next(80) - 40;
      const b2AABB query = Box(x, y, x + next(8), y + next(8));
      std::vector<std::uintptr_t> expected;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        if (b2TestOverlap(boxes[i], query)) expected.push_back(i + 1);
      bool answered = false;
      EXPECT_EQ(Found(grid, query, answered), expected) << "round " << round << " query " << q;
      EXPECT_TRUE(answered);
      found += static_cast<int>(expected.size());
    }
  }
  EXPECT_GT(found, 50) << "the queries meet the items";
}

TEST(CellGrid, LeavesLargeAndFarQueriesToTheTree) {
  CellGrid grid;
  grid.Add(0, Tag(1), Box(0, 0, 1, 1));
  bool answered = true;
  EXPECT_TRUE(Found(grid, Box(-20, -20, 20, 20), answered).empty());
  EXPECT_FALSE(answered);
  EXPECT_TRUE(Found(grid, Box(-3e9f, 0, 0, 1), answered).empty());
  EXPECT_FALSE(answered);
  // The widest it answers: three cells a side.
  Found(grid, Box(0.5f, 0.5f, 0.5f + 2 * CellGrid::kCellSize, 0.5f + 2 * CellGrid::kCellSize), answered);
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace engine::physics
