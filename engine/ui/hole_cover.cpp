/*
 * Builds a cover over the whole canvas with a round hole at the node's pivot, by measuring the
 * canvas in the node's own space and appending the generated mesh there for the Image base to
 * place and draw.
 */
#include "engine/ui/hole_cover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void HoleCover::BuildMesh(render::Mesh& mesh) {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  const Canvas* c = rt ? rt->canvas() : nullptr;
  const RectTransform* top = c ? c->gameObject().TryGet<RectTransform>() : nullptr;
  if (!top) return;
  // The canvas's rect in this node's space, where the pivot is the origin.
  const render::Rect cr = top->rect();
  const GameObject& self = gameObject();
  const GameObject& root = c->gameObject();
  const Vec2 a = self.InverseTransformPoint(root.TransformPoint({cr.x, cr.y}));
  const Vec2 b = self.InverseTransformPoint(root.TransformPoint({cr.x + cr.w, cr.y + cr.h}));
  // A negative scale between node and canvas swaps the transformed corners, so min and max put
  // them back in order.
  const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const float bottom = std::min(a.y, b.y), topEdge = std::max(a.y, b.y);
  // Rounding up makes a width of 800.4 into 801, so the cover does not stop short of the canvas
  // edge.
  const int w = static_cast<int>(std::ceil(right - left));
  const int h = static_cast<int>(std::ceil(topEdge - bottom));
  if (w <= 0 || h <= 0) return;
  // Built y-down from the canvas's top-left corner, then placed back in local units, y up.
  const render::Mesh built =
      render::ScreenCoverWithHole(w, h, {-left, topEdge}, std::max(0.0f, rt->width()), VertexColor());
  const int base = static_cast<int>(mesh.vertices.size());
  for (render::Vertex v : built.vertices) {
    // With left -400 and topEdge 300 the hole centre is passed as (400, 300), and this maps it
    // back to (0, 0), the pivot.
    v.position = {left + v.position.x, topEdge - v.position.y};
    mesh.vertices.push_back(v);
  }
  for (int i : built.indices) mesh.indices.push_back(base + i);
}

void HoleCover::Register(reflect::Registry& registry) {
  registry.Component<HoleCover>("HoleCover").Base<Image>();
}

}  // namespace engine::ui
