#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/render/render_backend.h"
#include "engine/ui/label.h"

namespace engine::ui {

class RectTransform;

/// Inner margins of a layout group, in canvas units; negative values push children outward.
struct LayoutPadding {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
};

/// A component that places its node's active children in place of their anchors: inactive
/// children take no slot, children scaled to 0 keep theirs. Setters mark the layout dirty.
class LayoutGroup : public Component {
 public:
  const LayoutPadding& padding() const { return padding_; }
  void SetPadding(const LayoutPadding& padding);
  /// Where the block of children sits in the padded rect.
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);

  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

  /// Lays out the children inside `rect` (the node's local rect).
  virtual void Arrange(const render::Rect& rect) const = 0;
  /// The size that holds the children as they ask, padding included, for a node whose rect is
  /// now `rect`.
  virtual Vec2 PreferredSize(const render::Rect& rect) const = 0;

 protected:
  void Changed() const;
  /// Gives `child` the rect `slot` (this node's local space) and lays out its subtree.
  static void Place(RectTransform& child, const render::Rect& slot);
  /// The children that take a slot, in sibling order.
  std::vector<RectTransform*> ActiveChildren() const;
  /// childAlignment as fractions: x from the left, y from the top (0, 0.5 or 1).
  float AlignX() const { return static_cast<float>(static_cast<int>(childAlignment_) % 3) / 2; }
  float AlignY() const { return static_cast<float>(static_cast<int>(childAlignment_) / 3) / 2; }

  LayoutPadding padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

}  // namespace engine::ui
