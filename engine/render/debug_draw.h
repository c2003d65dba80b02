#pragma once
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/color.h"
#include "engine/render/render_backend.h"

namespace engine::render {

/// Lines and circles for development views, in world units, shown for a while.
class DebugDraw {
 public:
  /// A line shown for `duration` seconds (0: the next drawn frame only).
  void DrawLine(Vec2 from, Vec2 to, Color color, float duration = 0);
  /// A circle of `segments` chords: for i in [0, segments) a line from
  /// center + radius (cos θi, sin θi) to the next point, θi = 360 / segments × i degrees.
  /// Nothing when segments ≤ 0.
  void DrawCircle(Color color, Vec2 center, float radius, float duration, int segments);

  /// Draws the live lines through the camera, then ages them by `deltaTime` seconds.
  void Render(RenderBackend& backend, const Camera& camera, float deltaTime);
  std::size_t lineCount() const { return lines_.size(); }

  struct Line {
    Vec2 from;
    Vec2 to;
    Color color;
    float remaining;
  };
  const std::vector<Line>& lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
};

}  // namespace engine::render
