/*
 * Queues coloured lines in world units and draws the queue through the camera given to Render.
 * Circles are stored as separate chords, so there is one kind of item to draw and expire. Lines
 * outside the view are not drawn but still age.
 */
#include "engine/render/debug_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {

void DebugDraw::DrawLine(Vec2 from, Vec2 to, Color color, float duration) {
  lines_.push_back({from, to, color, duration});
}

void DebugDraw::DrawCircle(Color color, Vec2 center, float radius, float duration, int segments) {
  if (segments <= 0) return;
  auto point = [&](int i) {
    // Four segments give 0, 90, 180, 270 and 360 degrees, so the last chord closes the circle.
    const double theta = 2.0 * std::numbers::pi * i / segments;
    return Vec2{center.x + radius * static_cast<float>(std::cos(theta)),
                center.y + radius * static_cast<float>(std::sin(theta))};
  };
  for (int i = 0; i < segments; ++i) DrawLine(point(i), point(i + 1), color, duration);
}

void DebugDraw::Render(RenderBackend& backend, const Camera& camera, float deltaTime) {
  const auto w = static_cast<float>(camera.pixelWidth());
  const auto h = static_cast<float>(camera.pixelHeight());
  for (const Line& l : lines_) {
    const Vec2 a = camera.WorldToTargetPoint(l.from);
    const Vec2 b = camera.WorldToTargetPoint(l.to);
    // A line wholly past one edge of the view has no pixel to draw; a fight's casts leave
    // hundreds of such chords.
    if (std::max(a.x, b.x) < 0 || std::min(a.x, b.x) > w || std::max(a.y, b.y) < 0 || std::min(a.y, b.y) > h) continue;
    backend.DrawLine(a, b, l.color);
  }
  // Ageing follows drawing, so a line of duration 0 is drawn once and then goes, even when
  // deltaTime is 0.
  std::erase_if(lines_, [deltaTime](Line& l) {
    l.remaining -= deltaTime;
    return l.remaining <= 0;
  });
}

}  // namespace engine::render
