#pragma once
#include "engine/core/handle.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class RectTransform;

/// Which way a slider's value grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// Where a screen point lies along `track`'s rect, as a fraction from its left (or bottom, when
/// `vertical`) edge, not clamped; false when the point cannot be placed (scale 0, no camera for a
/// world canvas). Shared by the controls with a track.
bool TrackFraction(const RectTransform& track, Vec2 screen, const render::Camera* camera, bool vertical,
                   float& fraction);

/// A value between `min` and `max` set by a press or drag along the slider, by Navigate along
/// its axis (a tenth of the range a step, or 1 with whole numbers), or from code. The value is
/// always clamped to the range (NaN reads as min) and rounded with `integersOnly`, so no
/// caller, a hand-edited settings file included, can put it outside or make it notify NaN.
/// `fillRect` is stretched from the start to the value, `handleRect` anchored at it; presses
/// and drags are measured along the fill's parent (else the slider's own rect).
class Slider : public Control {
 public:
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float min() const { return min_; }
  float max() const { return max_; }
  /// A range with `max` below `min` is taken as [max, min]; non-finite ends are ignored. The value
  /// is clamped again (and notifies if that moved it).
  void SetRange(float min, float max);
  bool integersOnly() const { return integersOnly_; }
  void SetIntegersOnly(bool on);
  SliderDirection direction() const { return direction_; }
  void SetDirection(SliderDirection direction);

  float value() const { return value_; }
  /// Clamps, rounds, and notifies when the stored value changed (and `notify`).
  void SetValue(float value, bool notify = true);
  /// The value as 0..1 of the range.
  float normalizedValue() const;

  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  bool OnMove(Vec2 direction) override;
  void OnEnable() override;

  static void Register(reflect::Registry& registry);

 private:
  float Clamp(float value) const;
  /// Sets the value from a screen point along the track.
  void SetFromPointer(Vec2 screen, const render::Camera* camera);
  void UpdateVisuals() const;
  bool horizontal() const {
    return direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  }
  bool reversed() const {
    return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  }

  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
  bool integersOnly_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
};

}  // namespace engine::ui
