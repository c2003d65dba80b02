#pragma once
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_backend.h"

namespace engine::render {
class Camera;
}
namespace engine::reflect {
class Registry;
}

namespace engine::ui {

class Canvas;

/// Named anchor settings: a point of the parent (a corner, an edge's middle, the centre) or a
/// stretch along one or both axes.
enum class AnchorPreset {
  TopLeft, TopCenter, TopRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  BottomLeft, BottomCenter, BottomRight,
  StretchTop, StretchMiddle, StretchBottom,    // across the width at one height
  StretchLeft, StretchCenter, StretchRight,    // across the height at one x
  StretchAll,
};

/// A UI node's place in its parent's rect. The anchors are fractions of the parent's rect (0, 0
/// bottom-left, 1, 1 top-right); the node's size is the parent's span between its anchors plus
/// `size`; its pivot (fractions of its own rect) sits at the anchors' pivot-weighted point plus
/// `anchoredPosition`. Units are canvas units (reference pixels on a scaled overlay canvas).
/// Layout writes the object's `localPosition`; scale, rotation and z stay the Transform's own.
/// Every setter marks the canvas's layout dirty; a canvas lays out only when dirty.
class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 size() const { return size_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  /// Sets both anchors and lays out this node's subtree in its parent's rect at once, leaving
  /// the rest of the canvas clean: for handles and fills that move every frame. A node under a
  /// layout group, or with no parent rect, takes the usual dirty mark instead.
  void SetAnchorsNow(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  /// Sets the anchored position and moves the node by the change at once, laying nothing out:
  /// a pure move leaves every rect below as it is (a scroll view's content). Nodes placed by a
  /// layout group take SetAnchoredPosition.
  void MoveAnchoredPosition(Vec2 v);
  void SetSize(Vec2 v);
  /// Sets both anchors from a preset; with `setPivot` the pivot moves to the same point
  /// (the middle along stretched axes).
  void SetAnchorPreset(AnchorPreset preset, bool setPivot = false);

  /// The node's rect in its own local space, as of the last layout: the pivot is (0, 0).
  render::Rect rect() const;
  float width() const { return rectSize_.x; }
  float height() const { return rectSize_.y; }

  /// Moves the pivot to `position` (world space, screen pixels on an overlay canvas) and writes
  /// the matching anchored position back.
  void SetPosition(Vec2 position);
  /// Re-parents under `parent` (null for a root) keeping local values; both trees lay out again.
  void SetParent(GameObject* parent);

  /// A screen point (pixels from the bottom-left) in this node's local space. A node on a world
  /// canvas goes through `camera`; an overlay node ignores it. False when the node is scaled
  /// to 0 on an axis or a world canvas is given no camera.
  bool ScreenToLocal(Vec2 screen, const render::Camera* camera, Vec2& local) const;
  /// Whether a screen point falls inside the rect (ScreenToLocal's rules for `camera`).
  bool ContainsScreenPoint(Vec2 screen, const render::Camera* camera) const;
  /// The rect's corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> WorldCorners() const;

  /// The canvas this node draws on: its own or the nearest above; null when none.
  Canvas* canvas() const;
  /// Asks the node's canvas to lay out again before its next hit test or draw.
  void MarkLayoutDirty() const;

  void OnEnable() override { MarkLayoutDirty(); }
  void OnDisable() override { MarkLayoutDirty(); }
  /// The tree left and the tree joined both lay out again, however the parent was set.
  void OnParentChanged(GameObject* oldParent) override;
  void OnSiblingOrderChanged() override { MarkLayoutDirty(); }

  static void Register(reflect::Registry& registry);

 private:
  friend class Canvas;
  friend class LayoutGroup;
  /// Places this node in `parentRect` (the parent's local rect) and lays out its children.
  void LayOut(const render::Rect& parentRect);
  /// Gives this node the cell `slot` of a layout group (the parent's space) and lays out its
  /// children.
  void Place(const render::Rect& slot);
  /// Lays out the children in this node's rect: by its layout group when it has one.
  void LayOutChildren();

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_;
  Vec2 size_{100, 100};
  // Results of the last layout.
  Vec2 rectSize_{100, 100};
  Vec2 anchorReference_;  // where the pivot sits, in the parent's space, at anchoredPosition 0
};

}  // namespace engine::ui
