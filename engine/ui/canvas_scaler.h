#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Scales an overlay canvas with the screen: the canvas is `referenceResolution` units wide and
/// high at that screen size, and grows with the screen's width (`match` 0), its height (1) or a
/// blend between (the geometric mean at 0.5), so that widgets keep their proportions.
class CanvasScaler : public Component {
 public:
  static constexpr Vec2 kDefaultReference{2560, 1440};

  Vec2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 reference);
  float match() const { return match_; }
  /// 0 follows the width, 1 the height; clamped to 0..1. Settable at runtime.
  void SetMatch(float match);

  /// Screen pixels per canvas unit at a `width` x `height` screen; 1 for a degenerate size.
  float ScaleFactorFor(float width, float height) const;
  /// Screen pixels per canvas unit now, at the output's size.
  float scaleFactor() const;
  /// Canvas units to screen pixels, and back (lengths and offsets, not positions on the canvas).
  Vec2 CanvasToScreen(Vec2 canvas) const { return canvas * scaleFactor(); }
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / scaleFactor(); }

  static void Register(reflect::Registry& registry);

 private:
  void Changed() const;
  Vec2 reference_ = kDefaultReference;
  float match_ = 0;
};

}  // namespace engine::ui
