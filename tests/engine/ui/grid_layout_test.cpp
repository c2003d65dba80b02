/*
 * Checks where a grid layout puts its cells. MakeGrid builds a new world with a list of empty
 * cells, the test sets the grid's properties, and a tick or ForceRebuild runs the layout before
 * corners are read. Expected positions are in canvas units from the screen's bottom-left corner,
 * so rows below the list have a negative y.
 */
#include "engine/ui/grid_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/ui_world.h"

namespace engine::ui {
namespace {

// A grid list at the canvas's bottom-left corner on a 2560 x 1440 screen (a pixel a unit).
class GridWorld : public UiWorld {
 protected:
  GridLayout& MakeGrid(Vec2 size, int cells) {
    MakeWorld(2560, 1440, 0);
    RectTransform& list = AddNode("Item List");
    list.SetAnchorPreset(AnchorPreset::BottomLeft, true);
    list.SetSize(size);
    // A case may follow another in the same test, and the old pointers belong to the world that
    // MakeWorld has just replaced.
    cells_.clear();
    for (int i = 0; i < cells; ++i) cells_.push_back(&AddNode(("Cell " + std::to_string(i)).c_str(), &list.gameObject()));
    return list.gameObject().AddComponent<GridLayout>();
  }
  Vec2 Cell(int i) const { return cells_[i]->WorldCorners()[0]; }
  std::vector<RectTransform*> cells_;
};

TEST_F(GridWorld, CellsFollowPaddingCellSizeCornerAndAlignment) {
  struct Case {
    const char* what;
    Vec2 size;
    LayoutPadding padding;
    Vec2 cell;
    GridCorner corner;
    TextAnchor alignment;
    int cells;
    int probe;
    Vec2 expect;  // the probed cell's bottom-left corner
  };
  // Compact cells start at x 96, and their bottom is 114 + 20 - 70 = 64. With spacing of 8 the
  // next column is 80 further on and the next row 78 lower. The width left, 1900 - 96 = 1804,
  // holds 22 columns, so cell 22 opens the second row. The large grid fits 13 columns in 1103.
  const Case cases[] = {
      // The overview's compact column: a negative top margin lifts the cells above the rect.
      {"compact, first", {1900, 114}, {96, 0, -20, 0}, {72, 70}, GridCorner::UpperLeft, TextAnchor::UpperLeft, 30, 0, {96, 64}},
      {"compact, second", {1900, 114}, {96, 0, -20, 0}, {72, 70}, GridCorner::UpperLeft, TextAnchor::UpperLeft, 30, 1, {176, 64}},
      {"compact, next row", {1900, 114}, {96, 0, -20, 0}, {72, 70}, GridCorner::UpperLeft, TextAnchor::UpperLeft, 30, 22, {96, -14}},
      {"large, first", {1103, 114}, {0, 0, 5, 0}, {72, 72}, GridCorner::UpperLeft, TextAnchor::UpperLeft, 15, 0, {0, 37}},
      {"large, next row", {1103, 114}, {0, 0, 5, 0}, {72, 72}, GridCorner::UpperLeft, TextAnchor::UpperLeft, 15, 13, {0, -43}},
      {"from the right", {1900, 114}, {96, 0, -20, 0}, {72, 70}, GridCorner::UpperRight, TextAnchor::UpperLeft, 30, 0, {1776, 64}},
      {"centred block", {1103, 114}, {0, 0, 5, 0}, {72, 72}, GridCorner::UpperLeft, TextAnchor::MiddleCenter, 3, 0, {435.5f, 18.5f}},
      {"from the bottom", {1103, 114}, {0, 0, 5, 0}, {72, 72}, GridCorner::LowerLeft, TextAnchor::UpperLeft, 15, 0, {0, -43}},
  };
  for (const Case& c : cases) {
    GridLayout& grid = MakeGrid(c.size, c.cells);
    grid.SetPadding(c.padding);
    grid.SetCellSize(c.cell);
    grid.SetSpacing({8, 8});
    grid.SetStart(c.corner, GridAxis::Horizontal);
    grid.SetChildAlignment(c.alignment);
    world->Tick();
    // The corner decides where cell 0 sits inside the block. From the right it takes the last of
    // 22 columns, 96 + 21 * 80 = 1776. Three centred cells are 232 wide, so they start at (1103 -
    // 232) / 2 = 435.5.
    EXPECT_FLOAT_EQ(Cell(c.probe).x, c.expect.x) << c.what;
    EXPECT_FLOAT_EQ(Cell(c.probe).y, c.expect.y) << c.what;
    EXPECT_FLOAT_EQ(cells_[c.probe]->width(), c.cell.x) << c.what;
  }
}

TEST_F(GridWorld, InactiveCellsGiveUpTheirSlotScaledToZeroKeepItAndRebuildsCanBeForced) {
  GridLayout& grid = MakeGrid({1103, 114}, 3);
  grid.SetCellSize({72, 72});
  grid.SetSpacing({8, 8});
  cells_[1]->gameObject().transform().localScale = {0, 0, 1};
  world->Tick();
  EXPECT_FLOAT_EQ(Cell(2).x, 160) << "a hidden cell keeps its slot";
  cells_[1]->gameObject().SetActive(false);
  world->Tick();
  EXPECT_FLOAT_EQ(Cell(2).x, 80) << "an inactive one does not";

  // Cell 1 is still inactive, so cells 0 and 2 fill the two rows of the first column.
  grid.SetConstraint(GridConstraint::FixedRowCount, 2);
  grid.SetStart(GridCorner::UpperLeft, GridAxis::Vertical);
  // Runs the layout without a tick, so the new positions can be read straight away.
  ForceRebuild(grid.gameObject());
  EXPECT_FLOAT_EQ(Cell(2).x, 0) << "laid out at once, down the first column";
  EXPECT_FLOAT_EQ(Cell(2).y, 114 - 72 - 80);
}

}  // namespace
}  // namespace engine::ui
