/*
 * Draws a text selection as one flat quad: SetSpan stores its ends and marks the mesh dirty, and
 * BuildMesh turns them into four corners and two triangles.
 */
#include "engine/ui/selection_highlight.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void SelectionHighlight::SetSpan(float from, float to) {
  if (from == from_ && to == to_) return;
  from_ = from;
  to_ = to;
  MarkMeshDirty();
}

void SelectionHighlight::BuildMesh(render::Mesh& mesh) {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  // An empty or backwards span adds no geometry, so nothing is drawn.
  if (!rt || to_ <= from_) return;
  const render::Rect r = rt->rect();
  const render::Color c = VertexColor();
  const float x0 = r.x + from_;
  const float x1 = r.x + to_;
  for (const Vec2 p : {Vec2{x0, r.y}, Vec2{x0, r.y + r.h}, Vec2{x1, r.y + r.h}, Vec2{x1, r.y}}) {
    mesh.vertices.push_back({p, c, {0, 0}});
  }
  for (const int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(i);
}

}  // namespace engine::ui
