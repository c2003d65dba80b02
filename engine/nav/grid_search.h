#pragma once
#include <cstdint>
#include <vector>

#include "engine/nav/grid_graph.h"

namespace engine::nav {

/// An A* search over one GridGraph that can stop after a number of expanded cells and go on
/// later. Octile costs and heuristic (Manhattan without diagonals); among equal estimates the
/// cell nearer the goal, then the lower cell index, is expanded first, so results never depend
/// on anything but the grid. The buffers are kept between searches.
class GridSearch {
 public:
  enum class State { Searching, Found, NoRoute };

  /// Starts a search from `start` to `goal` (both walkable cells of the graph).
  void Begin(const GridGraph& graph, Cell start, Cell goal);
  /// Expands up to `budget` cells, lowering it by the number expanded.
  State Step(const GridGraph& graph, int& budget);
  /// The cells from start to goal, once Found.
  std::vector<Cell> Cells(const GridGraph& graph) const;

 private:
  struct Open {
    float f;
    float h;
    int index;
  };
  static bool Later(const Open& a, const Open& b);
  float Heuristic(const GridGraph& graph, int index) const;
  void Push(const GridGraph& graph, int index, float g, int parent);

  std::vector<float> g_;
  std::vector<int> parent_;
  std::vector<std::uint32_t> seen_;    // == stamp_: g_ and parent_ hold this search's values
  std::vector<std::uint32_t> closed_;  // == stamp_: expanded in this search
  std::uint32_t stamp_ = 0;
  std::vector<Open> open_;
  int start_ = -1, goal_ = -1;
  Cell goalCell_;
};

}  // namespace engine::nav
