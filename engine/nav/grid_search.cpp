/*
 * Runs A* over a grid in slices. Begin stamps a fresh search and queues the start cell; Step takes
 * the cell with the lowest key, closes it and passes its neighbours through Improve, which decides
 * whether they are queued or moved up; Cells walks the parent links back from the goal. The grid
 * must keep one revision from Begin to Cells, because costs, parents and heap entries are stored
 * by cell index.
 */
#include "engine/nav/grid_search.h"

#include <algorithm>
#include <cstdlib>

namespace engine::nav {

// A lower bound on the remaining cost, ignoring walls: 3 cells across and 1 up give 3 * 1000 + 1 *
// 414 = 3414 with diagonals, 4000 without.
inline std::uint32_t GridSearch::Heuristic(int x, int y) const {
  const std::uint32_t dx = std::abs(x - goalX_), dy = std::abs(y - goalY_);
  if (!octile_) return (dx + dy) * kStraight;
  return std::max(dx, dy) * kStraight + std::min(dx, dy) * (kDiagonal - kStraight);
}

// An equal cost is refused, so the first parent found stays. g_ is read only under the current
// stamp, as it may otherwise hold an earlier search's value.
inline bool GridSearch::Improve(bool& wasOpen, int x, int y, int index, std::uint32_t g, int parent, Open& entry) {
  wasOpen = seen_[index] == stamp_;
  if (wasOpen && g_[index] <= g) return false;
  seen_[index] = stamp_;
  g_[index] = g;
  parent_[index] = parent;
  const std::uint64_t h = Heuristic(x, y);
  // g + h stays below 2^32 for paths under three million cells.
  entry = {(std::uint64_t(g) + h) << 32 | h, index};
  return true;
}

// Slot i is treated as a hole: parents that sort after e move down into it and e is written once
// at the end, so the slot's old content doesn't matter.
void GridSearch::SiftUp(std::size_t i, const Open& e) {
  while (i > 0) {
    const std::size_t parent = (i - 1) / 4;
    if (!Before(e, open_[parent])) break;
    open_[i] = open_[parent];
    heapPos_[open_[i].cell] = std::int32_t(i);
    i = parent;
  }
  open_[i] = e;
  heapPos_[e.cell] = std::int32_t(i);
}

void GridSearch::PushOpen(const Open& e) {
  open_.push_back(e);
  SiftUp(open_.size() - 1, e);
}

GridSearch::Open GridSearch::PopOpen() {
  const Open top = open_.front();
  heapPos_[top.cell] = -1;
  const Open last = open_.back();
  open_.pop_back();
  const std::size_t n = open_.size();
  if (n == 0) return top;
  std::size_t i = 0;
  for (;;) {
    // Slot i has its children at 4i + 1 to 4i + 4 (slot 1: 5 to 8); the last group may be shorter.
    const std::size_t first = 4 * i + 1;
    if (first >= n) break;
    std::size_t best = first;
    const std::size_t end = std::min(first + 4, n);
    for (std::size_t c = first + 1; c < end; ++c)
      if (Before(open_[c], open_[best])) best = c;
    if (!Before(open_[best], last)) break;
    open_[i] = open_[best];
    heapPos_[open_[i].cell] = std::int32_t(i);
    i = best;
  }
  open_[i] = last;
  heapPos_[last.cell] = std::int32_t(i);
  return top;
}

void GridSearch::Begin(const GridGraph& graph, Cell start, Cell goal) {
  const std::size_t cells = std::size_t(graph.scannedWidth()) * graph.scannedHeight();
  if (g_.size() < cells) {
    g_.resize(cells);
    parent_.resize(cells);
    heapPos_.resize(cells);
    seen_.resize(cells, 0);
    closed_.resize(cells, 0);
  }
  // Raising the stamp outdates every mark without clearing the arrays. New elements are 0, so the
  // stamp itself must not be 0.
  if (++stamp_ == 0) {
    // After 2^32 searches the stamps wrap: clear them once.
    std::fill(seen_.begin(), seen_.end(), 0);
    std::fill(closed_.begin(), closed_.end(), 0);
    stamp_ = 1;
  }
  open_.clear();
  start_ = graph.Index(start);
  goal_ = graph.Index(goal);
  goalX_ = goal.x - graph.origin().x;
  goalY_ = goal.y - graph.origin().y;
  octile_ = graph.diagonals != DiagonalMode::Never;
  Open first{};
  bool wasOpen = false;
  Improve(wasOpen, start.x - graph.origin().x, start.y - graph.origin().y, start_, 0, -1, first);
  PushOpen(first);
}

GridSearch::State GridSearch::Step(const GridGraph& graph, int& budget) {
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, -1, 1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, 1, -1, -1};
  const int neighbours = graph.diagonals == DiagonalMode::Never ? 4 : 8;
  const bool noCorners = graph.diagonals == DiagonalMode::NoCornerCutting;
  const Grid grid{graph.walkable().data(), graph.scannedWidth(), graph.scannedHeight()};
  // A new neighbour that sorts before the cell just expanded usually comes next: the best such
  // one waits beside the heap instead of passing through it. Whichever of it and the heap's top
  // sorts first is expanded, so the order is the heap's alone.
  Open next{};
  bool haveNext = false;
  while (budget > 0) {
    Open top{};
    if (haveNext && (open_.empty() || Before(next, open_.front()))) {
      top = next;
      haveNext = false;
    } else {
      if (open_.empty()) return State::NoRoute;
      top = PopOpen();
    }
    closed_[top.cell] = stamp_;
    --budget;
    // Tested on expansion, not on discovery, since a cheaper way to the goal may turn up while it
    // waits.
    if (top.cell == goal_) return State::Found;
    const int x = top.cell % grid.w, y = top.cell / grid.w;
    const std::uint32_t g = g_[top.cell];
    for (int k = 0; k < neighbours; ++k) {
      const int nx = x + kDx[k], ny = y + kDy[k];
      if (!grid.free(nx, ny)) continue;
      if (k >= 4 && noCorners && (!grid.free(nx, y) || !grid.free(x, ny))) continue;
      const int ni = ny * grid.w + nx;
      if (closed_[ni] == stamp_) continue;
      Open entry{};
      bool open = false;
      if (!Improve(open, nx, ny, ni, g + (k >= 4 ? kDiagonal : kStraight), top.cell, entry)) continue;
      // The cell held in next has no heap slot and its heapPos_ may be stale, so it must be
      // matched before heapPos_ is consulted.
      if (open && haveNext && next.cell == ni) {
        next = entry;
      } else if (open && heapPos_[ni] >= 0) {
        SiftUp(std::size_t(heapPos_[ni]), entry);
      } else if (Before(entry, top) && (!haveNext || Before(entry, next))) {
        if (haveNext) PushOpen(next);
        next = entry;
        haveNext = true;
      } else {
        PushOpen(entry);
      }
    }
  }
  // next is local: without this push its cell would be lost when the budget runs out.
  if (haveNext) PushOpen(next);
  return State::Searching;
}

std::vector<Cell> GridSearch::Cells(const GridGraph& graph) const {
  std::vector<Cell> out;
  Cells(graph, out);
  return out;
}

void GridSearch::Cells(const GridGraph& graph, std::vector<Cell>& out) const {
  out.clear();
  // Stops after the start cell, so an equal start and goal give one cell.
  for (int i = goal_; i >= 0; i = i == start_ ? -1 : parent_[i]) out.push_back(graph.CellAt(i));
  std::reverse(out.begin(), out.end());
}

}  // namespace engine::nav
