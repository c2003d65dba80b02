#include "engine/ui/clip_rect.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

render::Rect ClipRect::OutputRect(const render::Camera* camera, float screenHeight) const {
  const GameObject& self = gameObject();
  const Vec3 scale = self.LossyScale();
  if (scale.x == 0 || scale.y == 0) return {};
  const RectTransform* rt = self.TryGet<RectTransform>();
  if (!rt) return {};
  const Canvas* canvas = rt->canvas();
  const bool world = canvas && canvas->renderMode == CanvasRenderMode::WorldSpace;
  float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
  for (Vec2 corner : rt->WorldCorners()) {
    // Output pixels run down from the top-left.
    Vec2 p = world && camera ? camera->WorldToTargetPoint(corner) : Vec2{corner.x, screenHeight - corner.y};
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

void ClipRect::Register(reflect::Registry& registry) { registry.Component<ClipRect>("ClipRect"); }

}  // namespace engine::ui
