/*
 * Maps a value in a range to the anchors of a fill and a handle, and pointer or navigation input
 * back to a value. Changes made through the setters and input meet in SetValue, which clamps,
 * updates the visuals and then notifies. TrackFraction, the step from a screen point to a place
 * along a track, is a free function that the scrollbar uses too.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Leaves `fraction` untouched on failure and does not clamp it: on a track from -50 to 50, a
// pointer at 25 gives 0.75 and one at 75 gives 1.25.
bool TrackFraction(const RectTransform& track, Vec2 screen, const render::Camera* camera, bool vertical,
                   float& fraction) {
  Vec2 local;
  if (!track.ScreenToLocal(screen, camera, local)) return false;
  const render::Rect r = track.rect();
  const float length = vertical ? r.h : r.w;
  if (!(length > 0)) return false;
  fraction = (vertical ? local.y - r.y : local.x - r.x) / length;
  return true;
}

float Slider::Clamp(float value) const {
  if (std::isnan(value)) value = min_;
  value = std::clamp(value, min_, max_);
  // Rounding can leave the range, so the result is held to the whole numbers inside it: in
  // 0.5..3.5, a value of 3.5 rounds to 4 and comes back to 3.
  if (integersOnly_) value = std::clamp(std::round(value), std::ceil(min_), std::floor(max_));
  return value;
}

void Slider::SetRange(float min, float max) {
  // Ends given in reverse are swapped; an infinite or NaN end leaves the old range in place.
  if (std::isfinite(min) && std::isfinite(max)) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
  }
  SetValue(value_);
}

void Slider::SetIntegersOnly(bool on) {
  integersOnly_ = on;
  SetValue(value_);
}

void Slider::SetDirection(SliderDirection direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Slider::SetValue(float value, bool notify) {
  const float v = Clamp(value);
  if (v == value_) {
    // The handle may have to move though the value has not: 5 sits at 0.5 in 0..10 but at 0.25
    // once the range is 0..20.
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

// An empty range reads as 0 instead of dividing by 0.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::UpdateVisuals() const {
  float n = normalizedValue();
  // The value counts from the slider's start, anchors from the left or bottom. In a reversed
  // slider 0.3 becomes 0.7, and the fill spans 0.7 to 1.
  if (reversed()) n = 1 - n;
  const int axis = horizontal() ? 0 : 1;
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // The fill runs from the slider's start to the value.
    if (reversed()) (axis == 0 ? lo.x : lo.y) = n;
    else (axis == 0 ? hi.x : hi.y) = n;
    fill->SetAnchorsNow(lo, hi);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    (axis == 0 ? lo.x : lo.y) = n;
    (axis == 0 ? hi.x : hi.y) = n;
    // Both anchors meet at the value along the slider's axis, so the handle's length there comes
    // from its own size.
    handle->SetAnchorsNow(lo, hi);
  }
}

void Slider::SetFromPointer(Vec2 screen, const render::Camera* camera) {
  const RectTransform* track = gameObject().TryGet<RectTransform>();
  // The fill's anchors are fractions of its parent's rect, so the pointer is measured on that rect
  // to make the fill end under it. Without one, the slider's own rect serves.
  if (const RectTransform* fill = fillRect.Get()) {
    if (const GameObject* parent = fill->gameObject().parent()) {
      if (const RectTransform* p = parent->TryGet<RectTransform>()) track = p;
    }
  }
  float n = 0;
  if (!track || !TrackFraction(*track, screen, camera, !horizontal(), n)) return;
  // A drag may run past the track's ends; the value then stops at the range's end.
  n = std::clamp(n, 0.0f, 1.0f);
  if (reversed()) n = 1 - n;
  SetValue(min_ + n * (max_ - min_));
}

void Slider::OnPointerDown(const PointerEvent& event) {
  Control::OnPointerDown(event);
  if (IsInteractable()) SetFromPointer(event.position, event.camera);
}

void Slider::OnDrag(const PointerEvent& event) {
  if (IsInteractable()) SetFromPointer(event.position, event.camera);
}

bool Slider::OnMove(Vec2 direction) {
  if (!IsInteractable()) return false;
  const float along = horizontal() ? direction.x : direction.y;
  // Refuses a move that points more across the slider than along it; an exact diagonal still
  // counts as along.
  if (along == 0 || std::abs(along) < std::abs(horizontal() ? direction.y : direction.x)) return false;
  // Whole-number sliders step by 1, since a tenth of a small range could round back to the same
  // value. Others step a tenth of the range: 5 in 0..50.
  const float step = integersOnly_ ? 1.0f : (max_ - min_) * 0.1f;
  SetValue(value_ + (along > 0 ? step : -step) * (reversed() ? -1.0f : 1.0f));
  return true;
}

// Clamps value_ directly, not through SetValue, so correcting a loaded value raises no
// onValueChanged.
void Slider::OnEnable() {
  Control::OnEnable();
  value_ = Clamp(value_);  // a value loaded from a file obeys the range too
  UpdateVisuals();
}

void Slider::Register(reflect::Registry& registry) {
  registry.Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                     {"RightToLeft", SliderDirection::RightToLeft},
                                                     {"BottomToTop", SliderDirection::BottomToTop},
                                                     {"TopToBottom", SliderDirection::TopToBottom}});
  registry.Component<Slider>("Slider")
      .Base<Control>()
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("min", &Slider::min_)
      .Field("max", &Slider::max_)
      .Field("value", &Slider::value_)
      .Field("integersOnly", &Slider::integersOnly_)
      .Field("direction", &Slider::direction_)
      .Field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace engine::ui
