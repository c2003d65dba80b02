#pragma once
#include "engine/core/handle.h"
#include "engine/ui/control.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class RectTransform;

/// A bar whose handle shows the visible share (`size`) of a scrolled view and where it is
/// (`value`, 0 at the start of `direction`, 1 at its end). A press or drag on the track moves
/// the handle's middle to the pointer; Navigate along the bar steps a tenth.
class Scrollbar : public Control {
 public:
  Handle<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::BottomToTop;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Clamped to 0..1 (NaN reads as 0); notifies a change when `notify`.
  void SetValue(float value, bool notify = true);
  float size() const { return size_; }
  /// The handle's share of the track, clamped to 0..1.
  void SetSize(float size);

  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  bool OnMove(Vec2 direction) override;
  void OnEnable() override;

  static void Register(reflect::Registry& registry);

 private:
  void SetFromPointer(const PointerEvent& event);
  void UpdateHandle() const;
  bool vertical() const {
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  }

  float value_ = 0;
  float size_ = 0.2f;
};

}  // namespace engine::ui
