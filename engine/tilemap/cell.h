#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

namespace engine::tilemap {

/// One tile cell. Cell (x, y) covers the world square from (x, y) to (x + 1, y + 1):
/// one cell is one world unit.
struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The cell holding a world point. Rounds toward negative infinity, so -0.5 lies in cell -1.
inline Cell WorldToCell(float x, float y) {
  return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

/// World position of a cell's lower-left corner.
struct CellCorner {
  float x = 0;
  float y = 0;
};
inline CellCorner CellToWorld(Cell c) { return {static_cast<float>(c.x), static_cast<float>(c.y)}; }

/// World position of a cell's centre.
inline CellCorner CellCenter(Cell c) { return {c.x + 0.5f, c.y + 0.5f}; }

}  // namespace engine::tilemap
