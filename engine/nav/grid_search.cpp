#include "engine/nav/grid_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::nav {

namespace {
constexpr float kDiagonal = 1.41421356f;
}

bool GridSearch::Later(const Open& a, const Open& b) {
  if (a.f != b.f) return a.f > b.f;
  if (a.h != b.h) return a.h > b.h;
  return a.index > b.index;
}

float GridSearch::Heuristic(const GridGraph& graph, int index) const {
  const Cell c = graph.CellAt(index);
  const float dx = float(std::abs(c.x - goalCell_.x)), dy = float(std::abs(c.y - goalCell_.y));
  if (graph.diagonals == DiagonalMode::Never) return dx + dy;
  return std::max(dx, dy) + (kDiagonal - 1) * std::min(dx, dy);
}

void GridSearch::Push(const GridGraph& graph, int index, float g, int parent) {
  if (seen_[index] == stamp_ && g_[index] <= g) return;
  seen_[index] = stamp_;
  g_[index] = g;
  parent_[index] = parent;
  const float h = Heuristic(graph, index);
  open_.push_back({g + h, h, index});
  std::push_heap(open_.begin(), open_.end(), Later);
}

void GridSearch::Begin(const GridGraph& graph, Cell start, Cell goal) {
  const std::size_t cells = std::size_t(graph.scannedWidth()) * graph.scannedHeight();
  if (g_.size() < cells) {
    g_.resize(cells);
    parent_.resize(cells);
    seen_.resize(cells, 0);
    closed_.resize(cells, 0);
  }
  if (++stamp_ == 0) {
    // After 2^32 searches the stamps wrap: clear them once.
    std::fill(seen_.begin(), seen_.end(), 0);
    std::fill(closed_.begin(), closed_.end(), 0);
    stamp_ = 1;
  }
  open_.clear();
  start_ = graph.Index(start);
  goal_ = graph.Index(goal);
  goalCell_ = goal;
  Push(graph, start_, 0, -1);
}

GridSearch::State GridSearch::Step(const GridGraph& graph, int& budget) {
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, -1, 1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, 1, -1, -1};
  const bool diagonals = graph.diagonals != DiagonalMode::Never;
  const bool noCorners = graph.diagonals == DiagonalMode::NoCornerCutting;
  while (budget > 0) {
    if (open_.empty()) return State::NoRoute;
    std::pop_heap(open_.begin(), open_.end(), Later);
    const Open top = open_.back();
    open_.pop_back();
    if (closed_[top.index] == stamp_) continue;
    closed_[top.index] = stamp_;
    --budget;
    if (top.index == goal_) return State::Found;
    const Cell c = graph.CellAt(top.index);
    const float g = g_[top.index];
    for (int k = 0; k < (diagonals ? 8 : 4); ++k) {
      const Cell n{c.x + kDx[k], c.y + kDy[k]};
      if (!graph.Walkable(n)) continue;
      if (k >= 4 && noCorners && (!graph.Walkable({c.x + kDx[k], c.y}) || !graph.Walkable({c.x, c.y + kDy[k]})))
        continue;
      const int ni = graph.Index(n);
      if (closed_[ni] == stamp_) continue;
      Push(graph, ni, g + (k >= 4 ? kDiagonal : 1.0f), top.index);
    }
  }
  return State::Searching;
}

std::vector<Cell> GridSearch::Cells(const GridGraph& graph) const {
  std::vector<Cell> out;
  for (int i = goal_; i >= 0; i = i == start_ ? -1 : parent_[i]) out.push_back(graph.CellAt(i));
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace engine::nav
