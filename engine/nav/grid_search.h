#pragma once
#include <cstdint>
#include <vector>

#include "engine/nav/grid_graph.h"

namespace engine::nav {

/// An A* search over one GridGraph that can stop after a number of expanded cells and go on
/// later. Octile costs and heuristic (Manhattan without diagonals) in whole thousandths of a
/// cell, so equal costs are exactly equal; among equal estimates the cell nearer the goal, then
/// the lower cell index, is expanded first, and results depend on nothing but the grid. The
/// buffers are kept between searches.
class GridSearch {
 public:
  enum class State { Searching, Found, NoRoute };

  /// A step's cost: 1000 along an axis, 1414 on a diagonal.
  static constexpr std::uint32_t kStraight = 1000, kDiagonal = 1414;

  /// Starts a search from `start` to `goal` (both walkable cells of the graph).
  void Begin(const GridGraph& graph, Cell start, Cell goal);
  /// Expands up to `budget` cells, lowering it by the number expanded.
  State Step(const GridGraph& graph, int& budget);
  /// The cells from start to goal, once Found.
  std::vector<Cell> Cells(const GridGraph& graph) const;
  /// The same into `out` (cleared first), which keeps its capacity.
  void Cells(const GridGraph& graph, std::vector<Cell>& out) const;

 private:
  struct Open {
    std::uint64_t key;  // estimate above, distance to the goal below
    std::int32_t cell;
  };
  // The graph as the inner loop reads it, taken at each step (the graph may move between steps).
  struct Grid {
    const std::uint8_t* walkable;
    int w, h;
    bool free(int x, int y) const { return unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h) && walkable[y * w + x]; }
  };
  // The open order: the smallest key first, then the lowest index.
  static bool Before(const Open& a, const Open& b) { return a.key != b.key ? a.key < b.key : a.cell < b.cell; }
  // The open cells as an indexed 4-ary min-heap: half the depth of a binary one, a node's
  // children side by side, and a cell that gets a shorter way moves up in place instead of
  // leaving a stale entry behind.
  void PushOpen(const Open& e);
  void SiftUp(std::size_t i, const Open& e);
  Open PopOpen();
  std::uint32_t Heuristic(int x, int y) const;
  // Records a better way to a cell: false when the cell already has one as good. `wasOpen` tells
  // whether it was already waiting.
  bool Improve(bool& wasOpen, int x, int y, int index, std::uint32_t g, int parent, Open& entry);

  std::vector<std::uint32_t> g_;
  std::vector<std::int32_t> parent_;
  std::vector<std::int32_t> heapPos_;  // a seen cell's place in open_, -1 when not there
  std::vector<std::uint32_t> seen_;    // == stamp_: g_ and parent_ hold this search's values
  std::vector<std::uint32_t> closed_;  // == stamp_: expanded in this search
  std::uint32_t stamp_ = 0;
  std::vector<Open> open_;
  int start_ = -1, goal_ = -1;
  int goalX_ = 0, goalY_ = 0;  // in grid coordinates
  bool octile_ = true;
};

}  // namespace engine::nav
