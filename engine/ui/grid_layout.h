#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/ui/layout_group.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
/// How many columns or rows: as many as fit, or a fixed count.
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

/// Places the node's active children in cells of `cellSize`, filling along `startAxis` from
/// `startCorner`; the block of used cells sits in the padded rect by `childAlignment`. Each
/// child takes its cell's size, its pivot at the matching point of the cell. Inactive children
/// take no cell; children scaled to 0 keep theirs. Every setter marks the layout dirty.
class GridLayout : public LayoutGroup {
 public:
  Vec2 cellSize() const { return cellSize_; }
  void SetCellSize(Vec2 size);
  Vec2 spacing() const { return spacing_; }
  void SetSpacing(Vec2 spacing);
  GridCorner startCorner() const { return startCorner_; }
  GridAxis startAxis() const { return startAxis_; }
  void SetStart(GridCorner corner, GridAxis axis);
  GridConstraint constraint() const { return constraint_; }
  /// With a fixed constraint, the number of columns or rows (at least 1).
  std::int32_t constraintCount() const { return constraintCount_; }
  void SetConstraint(GridConstraint constraint, std::int32_t count);

  static void Register(reflect::Registry& registry);

 private:
  void Arrange(const render::Rect& rect) const override;
  Vec2 PreferredSize(const render::Rect& rect) const override;

  Vec2 cellSize_{100, 100};
  Vec2 spacing_;
  GridCorner startCorner_ = GridCorner::UpperLeft;
  GridAxis startAxis_ = GridAxis::Horizontal;
  /// The columns and rows that `count` children use in a rect of `inner` padded size.
  void UsedCells(int count, Vec2 inner, int& usedX, int& usedY) const;

  GridConstraint constraint_ = GridConstraint::Flexible;
  std::int32_t constraintCount_ = 2;
};

}  // namespace engine::ui
