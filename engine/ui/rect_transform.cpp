/*
 * Resolves each node's rect from its parent's: anchors are fractions of the parent's rect, and
 * with the size and anchored position they give rectSize_ and the local position. The plain
 * setters store a value and mark the nearest canvas dirty, so rect() answers from the last layout
 * until the next one. LayOut and Place both end in LayOutChildren, which carries the walk down the
 * tree. Layout also leaves anchorReference_, the local position at which the anchored position is
 * zero, and SetPosition relies on it.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/size_fitter.h"

namespace engine::ui {

void RectTransform::SetAnchorMin(Vec2 v) {
  anchorMin_ = v;
  MarkLayoutDirty();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  anchorMax_ = v;
  MarkLayoutDirty();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  MarkLayoutDirty();
}
void RectTransform::SetAnchorsNow(Vec2 min, Vec2 max) {
  const GameObject* parent = gameObject().parent();
  const RectTransform* parentRect = parent ? parent->TryGet<RectTransform>() : nullptr;
  const LayoutGroup* group = parent ? parent->TryGet<LayoutGroup>() : nullptr;
  // With no parent rect there is nothing to resolve against, and under an enabled group the group
  // decides the rect, so both cases wait for the canvas layout.
  if (!parentRect || (group && group->enabled())) {
    SetAnchors(min, max);
    return;
  }
  anchorMin_ = min;
  anchorMax_ = max;
  // Uses the parent's rect as last laid out, and redoes this node's whole subtree.
  LayOut(parentRect->rect());
  // Meshes rebuild on a canvas layout; this one did not happen there.
  std::vector<Image*> images;
  gameObject().GetComponentsInChildren<Image>(images);
  for (Image* image : images) image->MarkMeshDirty();
}

void RectTransform::SetPivot(Vec2 v) {
  pivot_ = v;
  MarkLayoutDirty();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  MarkLayoutDirty();
}
void RectTransform::MoveAnchoredPosition(Vec2 v) {
  GameObject& self = gameObject();
  const Vec3 p = self.LocalPosition();
  // Shifts by the difference instead of resolving the anchors again: going from 10 to 25 adds 15
  // to the local x. The size stays the same and children follow their parent, so no layout is
  // needed.
  self.SetLocalPosition({p.x + v.x - anchoredPosition_.x, p.y + v.y - anchoredPosition_.y, p.z});
  anchoredPosition_ = v;
}

void RectTransform::SetSize(Vec2 v) {
  size_ = v;
  MarkLayoutDirty();
}

void RectTransform::SetAnchorPreset(AnchorPreset preset, bool setPivot) {
  // Each preset's min and max per axis; a stretched axis runs 0 to 1.
  struct Span {
    float min, max;
  };
  static constexpr Span kLow{0, 0}, kMid{0.5f, 0.5f}, kHigh{1, 1}, kAll{0, 1};
  struct Axes {
    Span x, y;
  };
  // Indexed by the enum's value, so the rows must keep the order of AnchorPreset. Y grows upward,
  // which is why the top row has kHigh for y.
  static constexpr Axes kPresets[] = {
      {kLow, kHigh}, {kMid, kHigh}, {kHigh, kHigh},  // top row
      {kLow, kMid},  {kMid, kMid},  {kHigh, kMid},   // middle row
      {kLow, kLow},  {kMid, kLow},  {kHigh, kLow},   // bottom row
      {kAll, kHigh}, {kAll, kMid},  {kAll, kLow},    // stretched across the width
      {kLow, kAll},  {kMid, kAll},  {kHigh, kAll},   // stretched across the height
      {kAll, kAll},
  };
  const Axes& a = kPresets[static_cast<int>(preset)];
  anchorMin_ = {a.x.min, a.y.min};
  anchorMax_ = {a.x.max, a.y.max};
  // The pivot goes to the middle of the anchors: {kLow, kHigh} gives (0, 1) and {kAll, kHigh}
  // gives (0.5, 1).
  if (setPivot) pivot_ = {(a.x.min + a.x.max) / 2, (a.y.min + a.y.max) / 2};
  MarkLayoutDirty();
}

// In the node's own space the pivot is the origin: a size of 200 by 80 with pivot (0.5, 1) gives x
// -100 and y -80, so the top edge lies at 0.
render::Rect RectTransform::rect() const {
  return {-pivot_.x * rectSize_.x, -pivot_.y * rectSize_.y, rectSize_.x, rectSize_.y};
}

void RectTransform::SetPosition(Vec2 position) {
  GameObject& self = gameObject();
  const Vec3 old = self.Position();
  self.SetPosition({position.x, position.y, old.z});
  // Reads the offset back from the new local position, so that a later LayOut with the same
  // anchors and parent rect puts the node in the same place.
  anchoredPosition_ = self.LocalPosition().xy() - anchorReference_;
}

void RectTransform::SetParent(GameObject* parent) { gameObject().SetParent(parent, false); }

void RectTransform::OnParentChanged(GameObject* oldParent) {
  // The node has already left its old canvas, which can now be reached only through the old
  // parent; MarkLayoutDirty then covers the new one.
  if (oldParent)
    if (Canvas* c = oldParent->GetComponentInParent<Canvas>()) c->MarkDirty();
  MarkLayoutDirty();
}

bool RectTransform::ScreenToLocal(Vec2 screen, const render::Camera* camera, Vec2& local) const {
  const GameObject& self = gameObject();
  const Vec3 scale = self.LossyScale();
  // A zero scale cannot be inverted. `local` is left untouched whenever this returns false.
  if (scale.x == 0 || scale.y == 0) return false;
  Vec2 world = screen;
  const Canvas* c = canvas();
  // On other canvases screen pixels already serve as world coordinates, so a camera is needed only
  // here.
  if (c && c->renderMode == CanvasRenderMode::WorldSpace) {
    if (!camera) return false;
    world = camera->ScreenToWorldPoint(screen);
  }
  local = self.InverseTransformPoint(world);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const render::Camera* camera) const {
  Vec2 local;
  if (!ScreenToLocal(screen, camera, local)) return false;
  const render::Rect r = rect();
  // The low edges count and the high ones do not, so of two rects meeting at x = 100 only the
  // right one takes a point there.
  return local.x >= r.x && local.x < r.x + r.w && local.y >= r.y && local.y < r.y + r.h;
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
  const render::Rect r = rect();
  const GameObject& self = gameObject();
  return {self.TransformPoint({r.x, r.y}), self.TransformPoint({r.x, r.y + r.h}),
          self.TransformPoint({r.x + r.w, r.y + r.h}), self.TransformPoint({r.x + r.w, r.y})};
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void RectTransform::MarkLayoutDirty() const {
  if (Canvas* c = canvas()) c->MarkDirty();
}

void RectTransform::LayOut(const render::Rect& parentRect) {
  const Vec2 low{parentRect.x + anchorMin_.x * parentRect.w, parentRect.y + anchorMin_.y * parentRect.h};
  const Vec2 high{parentRect.x + anchorMax_.x * parentRect.w, parentRect.y + anchorMax_.y * parentRect.h};
  // On a stretched axis size_ is added to the span: a parent 400 wide, anchors 0 to 1 and a size
  // of -20 give 380. With equal anchors the span is 0 and size_ is the whole size.
  rectSize_ = (high - low) + size_;
  if (const SizeFitter* fitter = gameObject().TryGet<SizeFitter>(); fitter && fitter->enabled()) {
    // Fitted before the children are laid out, so they see the final size. The position below does
    // not depend on the size, so the node grows or shrinks about its pivot.
    rectSize_ = fitter->Fit(rectSize_);
  }
  anchorReference_ = {low.x + (high.x - low.x) * pivot_.x, low.y + (high.y - low.y) * pivot_.y};
  GameObject& self = gameObject();
  const Vec2 at = anchorReference_ + anchoredPosition_;
  self.SetLocalPosition({at.x, at.y, self.LocalPosition().z});
  LayOutChildren();
}

void RectTransform::Place(const render::Rect& slot) {
  rectSize_ = {slot.w, slot.h};
  anchorReference_ = {slot.x + slot.w * pivot_.x, slot.y + slot.h * pivot_.y};
  // The slot alone sets the position: x 10, width 60 and pivot 0.5 put the node at 40. Anchors and
  // size_ are kept for when the group no longer places it, but the anchored position is lost.
  anchoredPosition_ = {};
  GameObject& self = gameObject();
  self.SetLocalPosition({anchorReference_.x, anchorReference_.y, self.LocalPosition().z});
  LayOutChildren();
}

void RectTransform::LayOutChildren() {
  GameObject& self = gameObject();
  const render::Rect own = rect();
  // An enabled group replaces the anchors, and its Arrange comes back through Place for each
  // child. Returning here keeps LayOut from overwriting those rects.
  if (const LayoutGroup* group = self.TryGet<LayoutGroup>(); group && group->enabled()) {
    group->Arrange(own);
    return;
  }
  for (auto h : self.children()) {
    GameObject* child = h.Get();
    if (!child) continue;
    if (RectTransform* rt = child->TryGet<RectTransform>()) rt->LayOut(own);
  }
}

void RectTransform::Register(reflect::Registry& registry) {
  registry.Enum<AnchorPreset>("AnchorPreset", {{"TopLeft", AnchorPreset::TopLeft},
                                               {"TopCenter", AnchorPreset::TopCenter},
                                               {"TopRight", AnchorPreset::TopRight},
                                               {"MiddleLeft", AnchorPreset::MiddleLeft},
                                               {"MiddleCenter", AnchorPreset::MiddleCenter},
                                               {"MiddleRight", AnchorPreset::MiddleRight},
                                               {"BottomLeft", AnchorPreset::BottomLeft},
                                               {"BottomCenter", AnchorPreset::BottomCenter},
                                               {"BottomRight", AnchorPreset::BottomRight},
                                               {"StretchTop", AnchorPreset::StretchTop},
                                               {"StretchMiddle", AnchorPreset::StretchMiddle},
                                               {"StretchBottom", AnchorPreset::StretchBottom},
                                               {"StretchLeft", AnchorPreset::StretchLeft},
                                               {"StretchCenter", AnchorPreset::StretchCenter},
                                               {"StretchRight", AnchorPreset::StretchRight},
                                               {"StretchAll", AnchorPreset::StretchAll}});
  // Only the inputs are registered; rectSize_ and anchorReference_ are worked out by layout.
  registry.Component<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("size", &RectTransform::size_);
}

}  // namespace engine::ui
