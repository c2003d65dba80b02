/*
 * Turns UI shapes into meshes: partly filled and nine-sliced rectangles, a cover with a round
 * hole, and a two-coloured circle. Each builder works out positions in output pixels, derives
 * texture coordinates where it needs them, and appends both to a fresh mesh. Sizes that leave
 * nothing to draw give an empty mesh.
 */
#include "engine/render/mesh_builders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// uv of a point of `rect`, through the rect's uv frame.
Vec2 UvAt(const Rect& rect, const Rect& uv, Vec2 p) {
  // A rect without width or height maps to the start of the uv frame instead of dividing by zero.
  const float fx = rect.w != 0 ? (p.x - rect.x) / rect.w : 0;
  const float fy = rect.h != 0 ? (p.y - rect.y) / rect.h : 0;
  return {uv.x + fx * uv.w, uv.y + fy * uv.h};
}

// Takes uv from `full` but corners from `part`, so a partial fill crops the picture rather than
// squeezing it.
void AddRect(Mesh& mesh, const Rect& full, const Rect& part, const Rect& uv, Color color) {
  const Vec2 corners[4] = {{part.x, part.y}, {part.x + part.w, part.y}, {part.x + part.w, part.y + part.h},
                           {part.x, part.y + part.h}};
  int at[4];
  for (int i = 0; i < 4; ++i) at[i] = mesh.Add(corners[i], color, UvAt(full, uv, corners[i]));
  mesh.Quad(at[0], at[1], at[2], at[3]);
}

// Where a ray from the rect's centre at `angle` (radians, counter-clockwise on screen) leaves it.
Vec2 RectEdge(const Rect& rect, float angle) {
  const float hw = rect.w / 2;
  const float hh = rect.h / 2;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Distance along the ray to the left or right side; a ray almost parallel to those sides gets a
  // huge distance, so the other pair wins the minimum below.
  const float tx = std::abs(c) > 1e-6f ? hw / std::abs(c) : 1e30f;
  const float ty = std::abs(s) > 1e-6f ? hh / std::abs(s) : 1e30f;
  const float t = std::min(tx, ty);
  // Screen y grows downwards, hence the minus for a counter-clockwise angle.
  return {rect.x + hw + c * t, rect.y + hh - s * t};
}

Mesh Radial(const Rect& rect, FillOrigin origin, float amount, bool clockwise, Color color, const Rect& uv) {
  // Bottom is the starting edge unless one of the cases below replaces it.
  float start = -kPi / 2;
  if (origin == FillOrigin::Right) start = 0;
  if (origin == FillOrigin::Top) start = kPi / 2;
  if (origin == FillOrigin::Left) start = kPi;
  const float sweep = amount * 2 * kPi * (clockwise ? -1.0f : 1.0f);
  // The sweep's ends and every corner it passes, so the fan follows the rect's edge exactly.
  std::vector<float> angles{0.0f};
  const float corner = std::atan2(rect.h, rect.w);
  // Each t is the fraction of the sweep at which a corner is met; whole turns are added because
  // the sweep may pass beyond one turn's range of angles. A square filled half way clockwise from
  // the bottom has start -pi/2 and sweep -pi: the corner at -3pi/4 gives t = 0.25, the one at
  // -5pi/4 gives 0.75.
  for (const float c : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
    for (float k = -2; k <= 2; ++k) {
      const float t = (c + k * 2 * kPi - start) / sweep;
      if (t > 0 && t < 1) angles.push_back(t);
    }
  }
  angles.push_back(1.0f);
  // The fan joins neighbouring points, so they must come in sweep order.
  std::sort(angles.begin(), angles.end());
  Mesh mesh;
  const Vec2 centre{rect.x + rect.w / 2, rect.y + rect.h / 2};
  const int middle = mesh.Add(centre, color, UvAt(rect, uv, centre));
  int previous = -1;
  for (const float t : angles) {
    const Vec2 p = RectEdge(rect, start + t * sweep);
    const int at = mesh.Add(p, color, UvAt(rect, uv, p));
    if (previous >= 0) mesh.Triangle(middle, previous, at);
    previous = at;
  }
  return mesh;
}

}  // namespace

Mesh FilledQuad(const Rect& rect, FillMethod method, FillOrigin origin, float amount, bool clockwise, Color color,
                const Rect& uv) {
  // NaN is handled first because clamp would let it through.
  amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || rect.w <= 0 || rect.h <= 0) return {};
  if (method == FillMethod::Radial360) return Radial(rect, origin, amount, clockwise, color, uv);
  Rect part = rect;
  if (method == FillMethod::Horizontal) {
    part.w = rect.w * amount;
    if (origin == FillOrigin::Right) part.x = rect.x + rect.w - part.w;
  } else {
    part.h = rect.h * amount;
    // Any origin but Top fills upwards from the bottom edge: y 10, height 40 and amount 0.25 give
    // a part 10 high starting at y 40.
    if (origin != FillOrigin::Top) part.y = rect.y + rect.h - part.h;
  }
  Mesh mesh;
  AddRect(mesh, rect, part, uv, color);
  return mesh;
}

Mesh NineSlice(const Rect& rect, int textureWidth, int textureHeight, const SliceBorders& b, Color color) {
  if (rect.w <= 0 || rect.h <= 0 || textureWidth <= 0 || textureHeight <= 0) return {};
  // Borders of 30 and 10 on a rect 20 wide scale by 0.5 to 15 and 5, so the inner grid lines meet
  // instead of crossing. Only positions shrink; the uv lines keep the full borders.
  const float fitX = b.left + b.right > rect.w ? rect.w / (b.left + b.right) : 1.0f;
  const float fitY = b.top + b.bottom > rect.h ? rect.h / (b.top + b.bottom) : 1.0f;
  const float xs[4] = {rect.x, rect.x + b.left * fitX, rect.x + rect.w - b.right * fitX, rect.x + rect.w};
  const float ys[4] = {rect.y, rect.y + b.top * fitY, rect.y + rect.h - b.bottom * fitY, rect.y + rect.h};
  // (size - border) / size rather than 1 - border / size: the first rounds to the texel's
  // edge or just past it, and a renderer that truncates uv x size to whole texels (SDL's
  // software one does) then starts the border on the right texel.
  const float us[4] = {0, b.left / textureWidth, (textureWidth - b.right) / textureWidth, 1};
  const float vs[4] = {0, b.top / textureHeight, (textureHeight - b.bottom) / textureHeight, 1};
  Mesh mesh;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) mesh.Add({xs[x], ys[y]}, color, {us[x], vs[y]});
  }
  for (int y = 0; y < 3; ++y) {
    // The grid has four vertices a row, so the centre cell (1, 1) joins 5, 6, 10 and 9.
    for (int x = 0; x < 3; ++x) mesh.Quad(y * 4 + x, y * 4 + x + 1, (y + 1) * 4 + x + 1, (y + 1) * 4 + x);
  }
  return mesh;
}

Mesh ScreenCoverWithHole(int width, int height, Vec2 center, float diameter, Color color, int segments) {
  Mesh mesh;
  if (width <= 0 || height <= 0) return mesh;
  // Written as a negation so that NaN also covers everything.
  if (!(diameter > 0)) {
    AddRect(mesh, {0, 0, 1, 1}, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {}, color);
    return mesh;
  }
  segments = std::max(segments, 8);
  // The outer ring lies beyond every corner even between its points, so the output is covered.
  float far = 0;
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{static_cast<float>(width), 0}, Vec2{0, static_cast<float>(height)},
                            Vec2{static_cast<float>(width), static_cast<float>(height)}}) {
    far = std::max(far, std::hypot(corner.x - center.x, corner.y - center.y));
  }
  // A polygon's edges come closer to the centre than its points, by a factor of cos(pi /
  // segments); dividing by it keeps the edges outside too. With 8 segments and a farthest corner
  // at 500, the points lie at 501 / 0.924, about 542. Taking half the diameter into account keeps
  // this ring outside a hole larger than the output.
  const float outer = (std::max(far, diameter / 2) + 1) / std::cos(kPi / segments);
  for (int i = 0; i < segments; ++i) {
    const float a = i * 2 * kPi / segments;
    const Vec2 d{std::cos(a), std::sin(a)};
    mesh.Add(center + d * (diameter / 2), color, {});
    mesh.Add(center + d * outer, color, {});
  }
  for (int i = 0; i < segments; ++i) {
    // Even vertices are on the hole, odd ones on the outer ring; the modulo joins the last segment
    // to the first.
    const int j = (i + 1) % segments;
    mesh.Quad(2 * i, 2 * i + 1, 2 * j + 1, 2 * j);
  }
  return mesh;
}

Mesh CircleFan(Vec2 center, float radius, int segments, float showPercent, Color color, Color grey, const Rect& uv) {
  Mesh mesh;
  if (segments < 1 || !(radius > 0)) return mesh;
  showPercent = std::isnan(showPercent) ? 0.0f : std::clamp(showPercent, 0.0f, 1.0f);
  const Rect square{center.x - radius, center.y - radius, 2 * radius, 2 * radius};
  // Moves a grey channel towards 255: 100 at 0.2 shown becomes 100 + 0.2 * 155 = 131.
  const auto mix = [&](std::uint8_t g) {
    return static_cast<std::uint8_t>(std::nearbyint(g + showPercent * (255 - g)));
  };
  mesh.Add(center, {mix(grey.r), mix(grey.g), mix(grey.b), 255}, UvAt(square, uv, center));
  // Counts coloured rim points, one more than the whole slices shown, since a slice needs both its
  // ends. With 8 segments and 0.5 shown, k is 5: points 0 to 4 colour four slices, and the next
  // one fades to grey.
  const int k = showPercent == 0 ? 0 : static_cast<int>(showPercent * segments) + 1;
  for (int i = 0; i <= segments; ++i) {
    const float a = i * 2 * kPi / segments;
    const Vec2 p{center.x + radius * std::cos(a), center.y - radius * std::sin(a)};
    mesh.Add(p, i < k ? color : grey, UvAt(square, uv, p));
  }
  for (int j = 1; j < segments; ++j) mesh.Triangle(j, 0, j + 1);
  mesh.Triangle(segments, 0, 1);
  return mesh;
}

}  // namespace engine::render
