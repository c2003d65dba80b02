#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Whether an axis of the rect follows the content.
enum class FitMode { Unconstrained, PreferredSize };

/// Sizes its node's rect to the content on the chosen axes: a label's text (its height wrapped
/// at the rect's width), else the node's layout group's children. The pivot stays put.
class SizeFitter : public Component {
 public:
  FitMode horizontalFit() const { return horizontal_; }
  FitMode verticalFit() const { return vertical_; }
  void SetFit(FitMode horizontal, FitMode vertical);

  /// The fitted size of a rect that is `size` from its anchors.
  Vec2 Fit(Vec2 size) const;

  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

  static void Register(reflect::Registry& registry);

 private:
  void Changed() const;
  FitMode horizontal_ = FitMode::Unconstrained;
  FitMode vertical_ = FitMode::PreferredSize;
};

}  // namespace engine::ui
