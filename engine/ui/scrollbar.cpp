/*
 * Keeps a value and a handle size, both in 0..1, and shows them by the handle's anchors along the
 * track. Pointer and navigation input turn into a value that goes through SetValue, which clamps
 * it, moves the handle and then notifies.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// NaN is caught first because std::clamp would let it through.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void Scrollbar::SetValue(float value, bool notify) {
  const float v = Clamp01(value);
  // An unchanged value raises no event, which also ends loops between a bar and a listener that
  // sets it back.
  if (v == value_) return;
  value_ = v;
  UpdateHandle();
  if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float size) {
  size_ = Clamp01(size);
  UpdateHandle();
}

void Scrollbar::UpdateHandle() const {
  RectTransform* handle = handleRect.Get();
  if (!handle) return;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  // The handle slides over the track it does not cover. Value 0.5 with size 0.2 spans 0.4 to 0.6;
  // value 0.25 reversed starts at 0.75 * 0.8 = 0.6.
  const float start = (reversed ? 1 - value_ : value_) * (1 - size_);
  Vec2 lo{0, 0}, hi{1, 1};
  (vertical() ? lo.y : lo.x) = start;
  (vertical() ? hi.y : hi.x) = start + size_;
  if (handle->anchorMin() != lo || handle->anchorMax() != hi) handle->SetAnchorsNow(lo, hi);
}

void Scrollbar::SetFromPointer(const PointerEvent& event) {
  const RectTransform* track = gameObject().TryGet<RectTransform>();
  float along = 0;
  // A handle that fills the track has nowhere to go, and the division below would be by 0. A press
  // at 0.5 with size 0.2 gives 0.4 / 0.8 = 0.5; presses nearer an end than half the handle are
  // clamped by SetValue.
  if (!track || !TrackFraction(*track, event.position, event.camera, vertical(), along) || !(size_ < 1)) return;
  // The handle's middle goes to the pointer.
  float v = (along - size_ / 2) / (1 - size_);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) v = 1 - v;
  SetValue(v);
}

void Scrollbar::OnPointerDown(const PointerEvent& event) {
  Control::OnPointerDown(event);
  if (IsInteractable()) SetFromPointer(event);
}

void Scrollbar::OnDrag(const PointerEvent& event) {
  if (IsInteractable()) SetFromPointer(event);
}

// Returns false for a move with no part along the bar, but true at the end of the range, where the
// value stays.
bool Scrollbar::OnMove(Vec2 d) {
  if (!IsInteractable()) return false;
  const float along = vertical() ? d.y : d.x;
  if (along == 0) return false;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  SetValue(value_ + (along > 0 ? 0.1f : -0.1f) * (reversed ? -1.0f : 1.0f));
  return true;
}

void Scrollbar::OnEnable() {
  Control::OnEnable();
  // Places the handle for values that were set through the registered fields, which bypass
  // SetValue and SetSize.
  UpdateHandle();
}

void Scrollbar::Register(reflect::Registry& registry) {
  registry.Component<Scrollbar>("Scrollbar")
      .Base<Control>()
      .Field("handleRect", &Scrollbar::handleRect)
      .Field("direction", &Scrollbar::direction)
      .Field("value", &Scrollbar::value_)
      .Field("size", &Scrollbar::size_)
      .Field("onValueChanged", &Scrollbar::onValueChanged);
}

}  // namespace engine::ui
