/*
 * Scrolls a content rect inside a viewport by moving its anchored position, never by laying it out
 * again. Input handlers and the normalized setters work out a wanted position, Offset says how far
 * that lies outside the bounds, and MoveContent applies the result. LateUpdate then runs the glide
 * or spring while no drag is on, samples the speed during one, and reports movement through
 * Changed, which updates the scrollbars before the listeners. Bounds are measured afresh for each
 * step, in the viewport's space, so no cached rect can go stale.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

namespace engine::ui {

namespace {

// How far an elastic drag goes past the bounds for `over` units pulled: less and less.
float RubberDelta(float over, float viewSize) {
  // The result grows with the pull but stays below `viewSize`: 100 units pulled on a view of 100
  // gives (1 - 1 / 1.55) * 100, about 35.5. The sign follows `over`.
  if (!(viewSize > 0)) return 0;
  return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` over about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // The floor keeps omega finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True once the step has reached or crossed the target from either side. Landing on it and
  // dropping the speed keeps the spring from swinging past.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = 0;
  }
  return out;
}

}  // namespace

// Fails without a content or any view rect, and callers then do nothing. It reads the content's
// present corners, so a move made earlier in the frame already counts.
bool ScrollView::Measure(Bounds& b) const {
  const RectTransform* c = content.Get();
  const RectTransform* view = viewport.Get();
  if (!view) view = gameObject().TryGet<RectTransform>();
  if (!c || !view) return false;
  b.view = view->rect();
  const auto corners = c->WorldCorners();
  const GameObject& v = view->gameObject();
  // Two opposite corners give the rect; min and abs below keep its size positive when the content
  // is mirrored.
  const Vec2 lo = v.InverseTransformPoint(corners[0]);
  const Vec2 hi = v.InverseTransformPoint(corners[2]);
  b.content = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
  return true;
}

// Tests the content as if already moved by `delta`, which callers pass as a change of anchored
// position. With a view from 0 to 100 wide and content 200 wide at x = -150, the right edge is at
// 50, so the offset is +50. An axis that does not scroll yields 0.
Vec2 ScrollView::Offset(const Bounds& b, Vec2 delta) const {
  const render::Rect& v = b.view;
  const float left = b.content.x + delta.x, right = left + b.content.w;
  const float bottom = b.content.y + delta.y, top = bottom + b.content.h;
  Vec2 offset;
  if (horizontal) {
    // Content narrower than the view sits at its left.
    if (b.content.w <= v.w || left > v.x) offset.x = v.x - left;
    else if (right < v.x + v.w) offset.x = v.x + v.w - right;
  }
  if (vertical) {
    // Content lower than the view sits at its top.
    if (b.content.h <= v.h || top < v.y + v.h) offset.y = v.y + v.h - top;
    else if (bottom > v.y) offset.y = v.y - bottom;
  }
  return offset;
}

Vec2 ScrollView::ContentPosition() const {
  const RectTransform* c = content.Get();
  return c ? c->anchoredPosition() : Vec2{};
}

// Every scroll ends here, so this is where a locked axis keeps its present value whatever the
// caller asked for.
void ScrollView::MoveContent(Vec2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  const Vec2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position != now) c->MoveAnchoredPosition(position);
}

// With a view 100 high at y = 0 and content 300 high at y = -200, 200 units are hidden and y is
// 200 / 200 = 1, the top. The result is not clamped, so an elastic pull reads below 0 or above 1.
// An axis with nothing hidden reads 0.
Vec2 ScrollView::normalizedPosition() const {
  Bounds b;
  if (!Measure(b)) return {};
  const float hiddenX = b.content.w - b.view.w, hiddenY = b.content.h - b.view.h;
  return {hiddenX > 0 ? (b.view.x - b.content.x) / hiddenX : 0.0f,
          hiddenY > 0 ? (b.view.y - b.content.y) / hiddenY : 0.0f};
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
  // Must come before Measure, or the hidden length would be taken from the rects of the last
  // layout.
  if (Canvas* canvas = gameObject().GetComponentInParent<Canvas>()) canvas->RebuildIfDirty();
  Bounds b;
  if (!Measure(b)) return;
  const float hiddenX = b.content.w - b.view.w, hiddenY = b.content.h - b.view.h;
  Vec2 delta;
  // The inverse of normalizedPosition: at 0.25 with 200 units hidden, the content's edge goes 50
  // units before the view's. An axis with nothing hidden is not moved.
  if (hiddenX > 0) delta.x = (b.view.x - std::clamp(position.x, 0.0f, 1.0f) * hiddenX) - b.content.x;
  if (hiddenY > 0) delta.y = (b.view.y - std::clamp(position.y, 0.0f, 1.0f) * hiddenY) - b.content.y;
  // Otherwise a glide in progress would carry the content off the position just set.
  velocity_ = {};
  MoveContent(ContentPosition() + delta);
  Changed();
}

// The other axis is passed its own present fraction, which SetNormalizedPosition clamps to 0..1.
void ScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

// Uses the viewport's space, not the content's: the content moves with the pointer, so a point
// measured in it would shift with each drag step.
bool ScrollView::PointerLocal(const PointerEvent& event, Vec2& local) const {
  const RectTransform* view = viewport.Get();
  if (!view) view = gameObject().TryGet<RectTransform>();
  return view && view->ScreenToLocal(event.position, event.camera, local);
}

// When the pointer cannot be mapped, the drag does not begin and OnDrag ignores the moves that
// follow.
void ScrollView::OnDragStart(const PointerEvent& event) {
  if (!PointerLocal(event, dragStartPointer_)) return;
  dragStartContent_ = ContentPosition();
  velocity_ = {};
  dragging_ = true;
}

void ScrollView::OnDrag(const PointerEvent& event) {
  Vec2 local;
  Bounds b;
  if (!dragging_ || !PointerLocal(event, local) || !Measure(b)) return;
  // Taken from the drag's start rather than from the last step, so the elastic resistance is
  // applied once to the whole pull and does not build up.
  Vec2 position = dragStartContent_ + (local - dragStartPointer_);
  if (!horizontal) position.x = ContentPosition().x;
  if (!vertical) position.y = ContentPosition().y;
  const Vec2 offset = Offset(b, position - ContentPosition());
  // First brings the content fully back to its bounds; the elastic case then gives part of the
  // pull back. Content pulled 100 past the left of a view 100 wide has offset -100, and ends about
  // 35.5 past the edge.
  position += offset;
  if (movement == ScrollMovement::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, b.view.w);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, b.view.h);
  }
  MoveContent(position);
}

// Keeps velocity_, which LateUpdate carries on as the glide or feeds to the spring.
void ScrollView::OnDragEnd(const PointerEvent&) { dragging_ = false; }

void ScrollView::OnScroll(const PointerEvent& event) {
  Bounds b;
  if (!Measure(b)) return;
  // Wheel up shows what is above: the content moves down.
  Vec2 delta{event.scroll.x, -event.scroll.y};
  // A view that scrolls along one axis takes the stronger wheel axis, so either kind of wheel
  // movement drives it.
  if (vertical && !horizontal && std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
  if (horizontal && !vertical && std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
  Vec2 position = ContentPosition() + delta * scrollSensitivity;
  // The whole offset is applied in Elastic mode too: the wheel stops at the bounds and never
  // stretches past them.
  position += Offset(b, position - ContentPosition());
  velocity_ = {};
  MoveContent(position);
}

void ScrollView::LateUpdate() {
  Bounds b;
  if (!Measure(b)) return;
  // Unscaled time keeps the scrolling at its own pace when the game's time is slowed or stopped.
  const float dt = world().time().unscaledDeltaTime;
  Vec2 position = ContentPosition();
  if (!dragging_ && dt > 0) {
    const Vec2 offset = Offset(b);
    for (int axis = 0; axis < 2; ++axis) {
      float& p = axis == 0 ? position.x : position.y;
      float& speed = axis == 0 ? velocity_.x : velocity_.y;
      const float off = axis == 0 ? offset.x : offset.y;
      // The spring takes over the glide's speed, so content that coasts past an edge slows and
      // turns back without a jolt.
      if (movement == ScrollMovement::Elastic && off != 0) {
        p = SmoothDamp(p, p + off, speed, elasticity, dt);
      } else if (inertia) {
        // The power makes the slowing independent of frame rate: at 0.135, a second of frames
        // leaves 13.5% of the speed however it is divided. Below 1 unit a second the glide stops.
        speed *= std::pow(decelerationRate, dt);
        if (std::abs(speed) < 1) speed = 0;
        p += speed * dt;
      } else {
        speed = 0;
      }
    }
    if (movement == ScrollMovement::Clamped) position += Offset(b, position - ContentPosition());
    MoveContent(position);
  } else if (dragging_ && inertia && dt > 0 && haveLast_) {
    // Blends the measured speed in by dt * 10, so a 0.02 s frame counts for a fifth and one of 0.1
    // s or more replaces the old value. Holding the pointer still before release lets the speed
    // fade.
    const Vec2 now = (position - lastPosition_) / dt;
    velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
  }
  position = ContentPosition();
  // Drags and the wheel do not call Changed themselves; their movement is noticed here, once a
  // frame. The first frame after enabling reports as well.
  if (!haveLast_ || position != lastPosition_) {
    lastPosition_ = position;
    haveLast_ = true;
    Changed();
  }
}

void ScrollView::SyncScrollbars() {
  Bounds b;
  if (!Measure(b)) return;
  const Vec2 n = normalizedPosition();
  // The bars are set without notifying; the flag also makes the listeners from OnEnable ignore any
  // event raised meanwhile, which would otherwise scroll the content again.
  syncing_ = true;
  if (Scrollbar* s = horizontalScrollbar.Get()) {
    // The visible share: a view of 100 on content of 300 gives a third. Shares above 1 are clamped
    // by the bar, and empty content fills it.
    s->SetSize(b.content.w > 0 ? b.view.w / b.content.w : 1);
    s->SetValue(n.x, false);
  }
  if (Scrollbar* s = verticalScrollbar.Get()) {
    s->SetSize(b.content.h > 0 ? b.view.h / b.content.h : 1);
    s->SetValue(n.y, false);
  }
  syncing_ = false;
}

void ScrollView::Changed() {
  SyncScrollbars();
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollView::OnEnable() {
  // The listeners hold a handle, not `this`, and check it on each call, since a scrollbar may
  // outlive the view. The ids belong to the bars assigned at this moment.
  const Handle<ScrollView> self = HandleAs<ScrollView>();
  if (Scrollbar* s = horizontalScrollbar.Get()) {
    horizontalListener_ = s->onValueChanged.AddListener([self](float x) {
      if (ScrollView* v = self.Get(); v && !v->syncing_) v->SetHorizontalNormalizedPosition(x);
    });
  }
  if (Scrollbar* s = verticalScrollbar.Get()) {
    verticalListener_ = s->onValueChanged.AddListener([self](float y) {
      if (ScrollView* v = self.Get(); v && !v->syncing_) v->SetVerticalNormalizedPosition(y);
    });
  }
  // Makes the next LateUpdate report the position and sync the bars, and keeps a position from
  // before disabling out of the speed estimate.
  haveLast_ = false;
}

void ScrollView::OnDisable() {
  PointerHandler::OnDisable();
  if (Scrollbar* s = horizontalScrollbar.Get()) s->onValueChanged.RemoveListener(horizontalListener_);
  if (Scrollbar* s = verticalScrollbar.Get()) s->onValueChanged.RemoveListener(verticalListener_);
  // A drag cut off by disabling must not stay on, as LateUpdate neither glides nor springs while
  // it is set.
  dragging_ = false;
  velocity_ = {};
}

void ScrollView::Register(reflect::Registry& registry) {
  registry.Enum<ScrollMovement>("ScrollMovement",
                                {{"Clamped", ScrollMovement::Clamped}, {"Elastic", ScrollMovement::Elastic}});
  registry.Component<ScrollView>("ScrollView")
      .Field("content", &ScrollView::content)
      .Field("viewport", &ScrollView::viewport)
      .Field("horizontal", &ScrollView::horizontal)
      .Field("vertical", &ScrollView::vertical)
      .Field("movement", &ScrollView::movement)
      .Field("elasticity", &ScrollView::elasticity)
      .Field("inertia", &ScrollView::inertia)
      .Field("decelerationRate", &ScrollView::decelerationRate)
      .Field("scrollSensitivity", &ScrollView::scrollSensitivity)
      .Field("horizontalScrollbar", &ScrollView::horizontalScrollbar)
      .Field("verticalScrollbar", &ScrollView::verticalScrollbar)
      .Field("onValueChanged", &ScrollView::onValueChanged);
}

}  // namespace engine::ui
