#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/path_graph.h"
#include "engine/physics/layer_mask.h"
#include "engine/tilemap/cell.h"

namespace engine::tilemap {
class Tilemap;
}

namespace engine::nav {

using tilemap::Cell;

/// Which diagonal steps a grid allows. NoCornerCutting takes a diagonal only when both
/// orthogonal cells beside it are walkable.
enum class DiagonalMode { Never, NoCornerCutting, Always };

/// A grid of one-unit cells (the tile cells: a point's cell is its floor, as WorldToCell) around
/// `center`. A cell is walkable when no Solid tile layer of the World's tile maps (each placed by
/// its object's position) holds a tile there and, with `obstacleLayers` set, no collider on those
/// layers overlaps it; Platform tiles are passable. With a `clearance` of n, every cell within n
/// cells must be free too (cells off the grid count as blocked). Steps cost 1, diagonals √2.
class GridGraph : public PathGraph {
 public:
  Vec2 center;
  int width = 64;   ///< cells
  int height = 64;  ///< cells
  physics::LayerMask obstacleLayers = 0;
  int clearance = 0;  ///< cells
  DiagonalMode diagonals = DiagonalMode::NoCornerCutting;

  void Awake() override;
  /// Rebuilds every cell from the tile maps and colliders as they are now. O(width × height).
  void Scan() override;
  /// Moves the grid by whole cells, scanning only the cells it newly covers.
  void MoveBy(int dx, int dy);

  /// The lower-left cell of the scanned grid.
  Cell origin() const { return origin_; }
  int scannedWidth() const { return w_; }
  int scannedHeight() const { return h_; }
  bool Contains(Cell c) const { return c.x >= origin_.x && c.y >= origin_.y && c.x < origin_.x + w_ && c.y < origin_.y + h_; }
  /// Whether a cell of the grid can be stood in; false off the grid.
  bool Walkable(Cell c) const { return Contains(c) && walkable_[Index(c)] != 0; }
  int Index(Cell c) const { return (c.y - origin_.y) * w_ + (c.x - origin_.x); }
  Cell CellAt(int index) const { return {origin_.x + index % w_, origin_.y + index / w_}; }
  /// Changes with every scan or move; a search of an older revision starts again.
  std::uint64_t revision() const { return revision_; }
  /// The walkable flags in index order, for comparing two graphs.
  const std::vector<std::uint8_t>& walkable() const { return walkable_; }

 private:
  struct Source;
  bool Blocked(Cell c, const std::vector<Source>& sources) const;
  std::vector<Source> Sources() const;
  void ApplyClearance();

  Cell origin_;
  int w_ = 0, h_ = 0;
  std::vector<std::uint8_t> blocked_;   // what the level puts in each cell
  std::vector<std::uint8_t> walkable_;  // blocked_ widened by the clearance
  std::uint64_t revision_ = 0;
};

}  // namespace engine::nav
