/*
 * Bends a picture by laying a grid over its rect and moving the corners while each keeps the uv of
 * its unmoved place. Grid does the shared work; each effect hands it a rule for moving corners and
 * a rule for uvs. Both effects empty the mesh before checking their input, so a refused call
 * leaves no old triangles behind.
 */
#include "engine/render/distortion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::render {

namespace {

// Builds the grid: `move` takes a corner's offset from the centre in half sizes (-1 to 1) and
// gives its new one, and whether it moved; `uv` gives a corner's uv from its pixel position.
template <class Move, class Uv>
void Grid(const Rect& rect, bool onlyMoved, Move move, Uv uv, Mesh& out) {
  constexpr int kCols = kDistortionColumns + 1;
  constexpr int kRows = kDistortionRows + 1;
  const Vec2 half{rect.w / 2, rect.h / 2};
  const Vec2 centre{rect.x + half.x, rect.y + half.y};
  out.Clear();
  // -1 marks a corner without a vertex. Vertices are added when a cell first needs them, so
  // neighbouring cells share them and skipped cells add none.
  std::vector<int> index(kCols * kRows, -1);
  std::vector<char> moved(kCols * kRows, 0);
  std::vector<Vec2> shifted(kCols * kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) {
      // Columns 0, 16 and 32 map to -1, 0 and 1.
      const Vec2 q{2.0f * x / kDistortionColumns - 1, 2.0f * y / kDistortionRows - 1};
      Vec2 to = q;
      moved[y * kCols + x] = move(q, to) ? 1 : 0;
      shifted[y * kCols + x] = to;
    }
  }
  auto vertex = [&](int x, int y) {
    int& at = index[y * kCols + x];
    if (at < 0) {
      const Vec2 q{2.0f * x / kDistortionColumns - 1, 2.0f * y / kDistortionRows - 1};
      const Vec2 s = shifted[y * kCols + x];
      at = out.Add({centre.x + s.x * half.x, centre.y + s.y * half.y}, Color::White(),
                   uv(Vec2{centre.x + q.x * half.x, centre.y + q.y * half.y}));
    }
    return at;
  };
  for (int y = 0; y < kDistortionRows; ++y) {
    for (int x = 0; x < kDistortionColumns; ++x) {
      const int a = y * kCols + x;
      // One moved corner is enough to keep a cell, so the bend runs on to the corners at rest
      // around it.
      if (onlyMoved && !moved[a] && !moved[a + 1] && !moved[a + kCols] && !moved[a + kCols + 1]) continue;
      out.Quad(vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1), vertex(x, y + 1));
    }
  }
}

}  // namespace

bool ShockWaveMesh(const Rect& rect, float distance, float size, int width, int height, Mesh& out) {
  out.Clear();
  // The negated comparisons also catch NaN. An infinite size would make the ring, and with it the
  // push, infinite.
  if (!(distance >= 0) || !(size > 0) || !std::isfinite(size) || width <= 0 || height <= 0) return false;
  if (!(rect.w > 0) || !(rect.h > 0)) return false;
  const float ring = kShockWaveRingWidth * size;
  Grid(
      rect, true,
      [&](Vec2 q, Vec2& to) {
        // Measured in half sizes, so the ring is an ellipse on a rect that is not square.
        const float r = std::hypot(q.x, q.y);
        // Falls from 1 on the ring to 0 at its rim. With size 1 and distance 0.5, a corner at 0.55
        // has falloff 0.5 and moves out by 0.5 x 0.1 x 0.5 = 0.025.
        const float falloff = 1 - std::abs(r - distance) / ring;
        // The centre has no outward direction, and scaling it would divide by zero.
        if (falloff <= 0 || r < 1e-6f) return false;
        const float push = kShockWaveStrength * ring * falloff;
        to = q * ((r + push) / r);
        return true;
      },
      [&](Vec2 p) { return Vec2{p.x / width, p.y / height}; }, out);
  return !out.indices.empty();
}

bool CollapseMesh(const Rect& rect, float amount, Mesh& out) {
  out.Clear();
  if (!(amount >= 0) || !(rect.w > 0) || !(rect.h > 0)) return false;
  const float pull = std::min(amount / kCollapseStrongest, 1.0f) * kCollapsePull;
  // All cells are kept, even at amount 0, where the mesh is the plain undistorted rect.
  Grid(
      rect, false,
      [&](Vec2 q, Vec2& to) {
        const float r = std::min(std::hypot(q.x, q.y), 1.0f);
        // At amount 2 the pull is 0.3: offsets near the centre shrink to 0.7 and those at the edge
        // to 0.85. Capping r at 1 gives the rect's corners the edge's pull.
        to = q * (1 - pull * (1 - 0.5f * r));
        return pull > 0;
      },
      [&](Vec2 p) { return Vec2{(p.x - rect.x) / rect.w, (p.y - rect.y) / rect.h}; }, out);
  return !out.indices.empty();
}

}  // namespace engine::render
