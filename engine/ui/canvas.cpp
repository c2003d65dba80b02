/*
 * Lays out a UI tree and draws it in one walk. Draw first brings the layout up to date through
 * RebuildIfDirty, then sets the sort key from the render mode and hands the root to DrawNode,
 * which derives each child's pose from its parent's and passes the clip down. ForceRebuild sizes
 * the root rect, for an overlay from the screen and scale factor, and lays out the children from
 * there. It also records that screen and scale, which RebuildIfDirty compares with the current
 * ones to notice a resize.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/node_pose.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_service.h"

namespace engine::ui {

namespace {

// The comparisons are strict, so rects that merely share an edge do not overlap.
bool Overlaps(const render::Rect& a, const render::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Rects that do not meet give a size of 0, never a negative one: x spans 0 to 100 and 150 to 200
// give x 150 and width max(0, 100 - 150) = 0.
render::Rect Intersect(const render::Rect& a, const render::Rect& b) {
  const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const float r = std::min(a.x + a.w, b.x + b.w), t = std::min(a.y + a.h, b.y + b.h);
  return {x, y, std::max(0.0f, r - x), std::max(0.0f, t - y)};
}

}  // namespace

Vec2 Canvas::ScreenSize(World& world) {
  if (auto* service = world.FindService<render::RenderService>()) {
    auto& backend = service->renderer().backend();
    return {static_cast<float>(backend.width()), static_cast<float>(backend.height())};
  }
  return {1280, 720};
}

float Canvas::scaleFactor() const {
  const CanvasScaler* scaler = gameObject().TryGet<CanvasScaler>();
  return scaler ? scaler->scaleFactor() : 1.0f;
}

void Canvas::OnEnable() {
  RenderComponent::OnEnable();
  dirty_ = true;
  if (UIService* ui = UIService::Of(world())) ui->AddCanvas(HandleAs<Canvas>());
}

void Canvas::OnDisable() {
  RenderComponent::OnDisable();
  if (UIService* ui = UIService::Of(world())) ui->RemoveCanvas(HandleAs<Canvas>());
}

void Canvas::RebuildIfDirty() {
  // An overlay compares the screen and scale on each call, so a resize needs no MarkDirty; a world
  // canvas depends on neither.
  if (!dirty_ && renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    if (ScreenSize(world()) != laidOutScreen_ || scaleFactor() != laidOutScale_) dirty_ = true;
  }
  if (dirty_) ForceRebuild();
}

void Canvas::ForceRebuild() {
  // Cleared before the layout runs, so a MarkDirty made during it is kept for the next one.
  dirty_ = false;
  ++layoutVersion_;
  GameObject& self = gameObject();
  RectTransform* root = self.TryGet<RectTransform>();
  if (!root) return;
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    laidOutScreen_ = ScreenSize(world());
    laidOutScale_ = scaleFactor();
    // A factor of 0 or less would divide by zero below, so 1 stands in. `laidOutScale_` keeps the
    // raw factor, or RebuildIfDirty would see a change every time.
    const float s = laidOutScale_ > 0 ? laidOutScale_ : 1.0f;
    // The rect is in canvas units and the transform scales it back to pixels: a 1280 x 720 screen
    // at factor 0.5 gives a rect of 2560 x 1440.
    root->rectSize_ = laidOutScreen_ / s;
    root->anchorReference_ = {};
    // The root's position is its pivot's place on the screen, so a pivot of (0.5, 0.5) at 1280 x
    // 720 puts it at (640, 360).
    const Vec2 at{root->pivot_.x * laidOutScreen_.x, root->pivot_.y * laidOutScreen_.y};
    Transform& t = self.transform();
    t.localPosition = {at.x, at.y, t.localPosition.z};
    t.localScale = {s, s, t.localScale.z};
  } else {
    root->rectSize_ = root->size_;
  }
  root->LayOutChildren();
}

void Canvas::Draw(render::Renderer& renderer) {
  RebuildIfDirty();
  render::MeshDrawParams params;
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    params.space = render::TextSpace::Screen;
    params.sortingLayer = sortOrder;
  } else {
    params.space = render::TextSpace::World;
    params.sortingLayer = sortingLayer;
    params.orderInLayer = orderInLayer;
  }
  DrawPass pass{renderer, params, static_cast<float>(renderer.backend().height())};
  DrawNode(gameObject(), NodePose::Of(gameObject()), nullptr, pass);
}

render::Rect Canvas::OutputRect(const NodePose& pose, const render::Rect& rect, const render::Camera& camera,
                               float screenHeight) const {
  const bool world = renderMode == CanvasRenderMode::WorldSpace;
  // Starts inside out, so that the first corner sets all four sides. An overlay corner at y 700 on
  // a screen 720 high comes out 20 pixels from the top.
  float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
  for (Vec2 corner : pose.Corners(rect)) {
    // Output pixels run down from the top-left.
    const Vec2 p = world ? camera.WorldToTargetPoint(corner) : Vec2{corner.x, screenHeight - corner.y};
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

void Canvas::DrawNode(GameObject& node, const NodePose& pose, const render::Rect* clip, DrawPass& pass) {
  if (!node.activeInHierarchy()) return;
  if (pose.scale.x == 0 || pose.scale.y == 0) return;
  const RectTransform* rt = node.TryGet<RectTransform>();
  const ClipRect* clipper = node.TryGet<ClipRect>();
  render::Rect own;
  const bool clips = rt && clipper && clipper->enabled();
  // Worked out only when a clip needs it; without one, `own` stays unused.
  if (rt && (clip || clips)) own = OutputRect(pose, rt->rect(), pass.renderer.camera(), pass.screenHeight);
  // A node wholly outside the clip around it draws nothing of its own (rows scrolled away).
  const bool culled = clip && rt && !Overlaps(*clip, own);
  if (!culled) {
    // Images and labels take separate passes, so a node's labels lie over its images whatever the
    // component order.
    for (const auto& c : node.components()) {
      if (c->isDestroyPending() || !c->enabled()) continue;
      if (auto* image = dynamic_cast<Image*>(c.get())) image->Draw(pass.renderer, pass.params, pass.screenHeight);
    }
    for (const auto& c : node.components()) {
      if (c->isDestroyPending() || !c->enabled()) continue;
      if (auto* label = dynamic_cast<Label*>(c.get())) label->Draw(pass.renderer, pass.params);
    }
  }
  // Declared outside the block because `clip` may point to it until the children are drawn.
  render::Rect inner;
  if (clips) {
    inner = clip ? Intersect(*clip, own) : own;
    // The renderer gets the node's own rect, while `inner`, already cut by the clips above, serves
    // to cull the descendants.
    pass.renderer.PushClip(own);
    clip = &inner;
  }
  // Children of a culled node are still visited, as they may reach outside its rect.
  for (auto h : node.children()) {
    if (GameObject* child = h.Get()) DrawNode(*child, pose.Child(child->transform()), clip, pass);
  }
  // Each PushClip needs its PopClip here, or the clip would also cut the siblings drawn next.
  if (clips) pass.renderer.PopClip();
}

void ForceRebuild(GameObject& node) {
  if (Canvas* canvas = node.GetComponentInParent<Canvas>()) canvas->ForceRebuild();
}

void Canvas::Register(reflect::Registry& registry) {
  registry.Enum<CanvasRenderMode>("CanvasRenderMode", {{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
                                                       {"WorldSpace", CanvasRenderMode::WorldSpace}});
  registry.Component<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("sortingLayer", &Canvas::sortingLayer)
      .Field("orderInLayer", &Canvas::orderInLayer)
      .Field("initialSelection", &Canvas::initialSelection);
}

}  // namespace engine::ui
