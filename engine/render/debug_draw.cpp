#include "engine/render/debug_draw.h"

#include <cmath>
#include <numbers>

namespace engine::render {

void DebugDraw::DrawLine(Vec2 from, Vec2 to, Color color, float duration) {
  lines_.push_back({from, to, color, duration});
}

void DebugDraw::DrawCircle(Color color, Vec2 center, float radius, float duration, int segments) {
  if (segments <= 0) return;
  auto point = [&](int i) {
    const double theta = 2.0 * std::numbers::pi * i / segments;
    return Vec2{center.x + radius * static_cast<float>(std::cos(theta)),
                center.y + radius * static_cast<float>(std::sin(theta))};
  };
  for (int i = 0; i < segments; ++i) DrawLine(point(i), point(i + 1), color, duration);
}

void DebugDraw::Render(RenderBackend& backend, const Camera& camera, float deltaTime) {
  for (const Line& l : lines_) {
    backend.DrawLine(camera.WorldToTargetPoint(l.from), camera.WorldToTargetPoint(l.to), l.color);
  }
  std::erase_if(lines_, [deltaTime](Line& l) {
    l.remaining -= deltaTime;
    return l.remaining <= 0;
  });
}

}  // namespace engine::render
