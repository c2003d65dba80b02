/*
 * Lays out a node's active children in equal cells. Arrange counts the children, lets UsedCells
 * turn that count and the padded size into a block of columns and rows, aligns the block and gives
 * each child its cell through Place. PreferredSize goes through the same UsedCells, so for one
 * rect the size it reports matches the block that Arrange fills. The setters store their values
 * first and then call Changed.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void GridLayout::SetCellSize(Vec2 size) {
  cellSize_ = size;
  Changed();
}
void GridLayout::SetSpacing(Vec2 spacing) {
  spacing_ = spacing;
  Changed();
}
void GridLayout::SetStart(GridCorner corner, GridAxis axis) {
  startCorner_ = corner;
  startAxis_ = axis;
  Changed();
}
void GridLayout::SetConstraint(GridConstraint constraint, std::int32_t count) {
  constraint_ = constraint;
  // Register binds constraintCount_ itself, so a value can arrive without passing this clamp;
  // UsedCells therefore clamps again before dividing by it.
  constraintCount_ = std::max<std::int32_t>(1, count);
  Changed();
}

namespace {

// How many cells of `cell` with `gap` between fit in `span`; at least 1.
int CellsThatFit(float span, float cell, float gap) {
  // A run of k cells has k - 1 gaps, so one gap is added to the span before dividing. Span 320,
  // cell 100 and gap 10 give 330 / 110 = 3. The extra 0.001 keeps an exact fit from losing a cell
  // to float rounding.
  const float step = cell + gap;
  // The negated test also catches a NaN step, so zero, negative and NaN all stop before the
  // division and the cast to int.
  if (!(step > 0)) return 1;
  return std::max(1, static_cast<int>(std::floor((span + gap + 0.001f) / step)));
}

// Rounds up for a >= 0 and b > 0: 7 children in rows of 3 give (7 + 3 - 1) / 3 = 3.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

// Needs n >= 1: with 0 the used count along the start axis becomes 0 and the CeilDiv after it
// divides by zero. Both callers return early for an empty grid.
void GridLayout::UsedCells(int n, Vec2 inner, int& usedX, int& usedY) const {
  int columns = 1, rows = 1;
  if (constraint_ == GridConstraint::FixedColumnCount) {
    columns = std::max<int>(1, constraintCount_);
    rows = CeilDiv(n, columns);
  } else if (constraint_ == GridConstraint::FixedRowCount) {
    rows = std::max<int>(1, constraintCount_);
    columns = CeilDiv(n, rows);
  } else if (startAxis_ == GridAxis::Horizontal) {
    columns = CellsThatFit(inner.x, cellSize_.x, spacing_.x);
    rows = CeilDiv(n, columns);
  } else {
    rows = CellsThatFit(inner.y, cellSize_.y, spacing_.y);
    columns = CeilDiv(n, rows);
  }
  // The cells actually used, along the start axis first.
  if (startAxis_ == GridAxis::Horizontal) {
    usedX = std::min(columns, n);
    usedY = std::min(rows, CeilDiv(n, usedX));
  } else {
    // Filling downward can leave fixed columns unused: 4 children with 3 fixed columns give 2
    // rows, and at 2 children per column only 2 columns are needed.
    usedY = std::min(rows, n);
    usedX = std::min(columns, CeilDiv(n, usedY));
  }
}

// The rect matters only for a Flexible constraint, where its padded size decides how many cells
// fit; fixed counts ignore it.
Vec2 GridLayout::PreferredSize(const render::Rect& rect) const {
  const int n = static_cast<int>(ActiveChildren().size());
  const Vec2 pad{padding_.left + padding_.right, padding_.top + padding_.bottom};
  if (n == 0) return pad;
  int usedX = 0, usedY = 0;
  UsedCells(n, Vec2{rect.w, rect.h} - pad, usedX, usedY);
  return {usedX * cellSize_.x + (usedX - 1) * spacing_.x + pad.x, usedY * cellSize_.y + (usedY - 1) * spacing_.y + pad.y};
}

void GridLayout::Arrange(const render::Rect& rect) const {
  const std::vector<RectTransform*> children = ActiveChildren();
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const float innerW = rect.w - padding_.left - padding_.right;
  const float innerH = rect.h - padding_.top - padding_.bottom;
  int usedX = 0, usedY = 0;
  UsedCells(n, {innerW, innerH}, usedX, usedY);
  const float blockW = usedX * cellSize_.x + (usedX - 1) * spacing_.x;
  const float blockH = usedY * cellSize_.y + (usedY - 1) * spacing_.y;
  // Offsets from the rect's top-left corner, x rightward and y downward.
  const float startX = padding_.left + (innerW - blockW) * AlignX();
  const float startY = padding_.top + (innerH - blockH) * AlignY();
  const bool fromRight = startCorner_ == GridCorner::UpperRight || startCorner_ == GridCorner::LowerRight;
  const bool fromBottom = startCorner_ == GridCorner::LowerLeft || startCorner_ == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int x = startAxis_ == GridAxis::Horizontal ? i % usedX : i / usedY;
    int y = startAxis_ == GridAxis::Horizontal ? i / usedX : i % usedY;
    // Mirrors within the used block, not the whole rect: 5 children in 3 columns from the right
    // put the last two in columns 2 and 1, leaving column 0 empty.
    if (fromRight) x = usedX - 1 - x;
    if (fromBottom) y = usedY - 1 - y;
    const float left = rect.x + startX + x * (cellSize_.x + spacing_.x);
    // Rows count downward while the rect's y points up. With rect.y 0, height 300, startY 10, cell
    // height 100 and spacing 10, row 1 has its top at 180, and Place gets the bottom edge, 80.
    const float top = rect.y + rect.h - startY - y * (cellSize_.y + spacing_.y);
    Place(*children[i], {left, top - cellSize_.y, cellSize_.x, cellSize_.y});
  }
}

void GridLayout::Register(reflect::Registry& registry) {
  registry.Enum<GridCorner>("GridCorner", {{"UpperLeft", GridCorner::UpperLeft},
                                           {"UpperRight", GridCorner::UpperRight},
                                           {"LowerLeft", GridCorner::LowerLeft},
                                           {"LowerRight", GridCorner::LowerRight}});
  registry.Enum<GridAxis>("GridAxis", {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}});
  registry.Enum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                                   {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                   {"FixedRowCount", GridConstraint::FixedRowCount}});
  // padding_ and childAlignment_ are inherited, so their addresses are pointers to base class
  // members; their two Field calls name the value type explicitly.
  registry.Component<GridLayout>("GridLayout")
      .Field<LayoutPadding>("padding", &GridLayout::padding_)
      .Field("cellSize", &GridLayout::cellSize_)
      .Field("spacing", &GridLayout::spacing_)
      .Field("startCorner", &GridLayout::startCorner_)
      .Field("startAxis", &GridLayout::startAxis_)
      .Field<TextAnchor>("childAlignment", &GridLayout::childAlignment_)
      .Field("constraint", &GridLayout::constraint_)
      .Field("constraintCount", &GridLayout::constraintCount_);
}

}  // namespace engine::ui
