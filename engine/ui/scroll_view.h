#pragma once
#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/render_backend.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/ui_event.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

class RectTransform;
class Scrollbar;

/// What happens when the content is dragged past its bounds.
enum class ScrollMovement {
  Clamped,  // it stops at them
  Elastic,  // it follows part of the way and springs back on release
};

/// Scrolls `content` (a child of `viewport`, which should carry a ClipRect so that what lies
/// outside is neither drawn nor hit) by a drag, the wheel or its scrollbars, along the enabled
/// axes. A drag begun anywhere on it (a row's button included) scrolls and clicks nothing. After
/// a drag the content glides on with `inertia`, slowing by `decelerationRate` each second, and
/// past its bounds springs back over about `elasticity` seconds. Moving the content lays nothing
/// out. Positions are as fractions of the scrollable range: x 0 left, y 0 bottom and 1 top.
class ScrollView : public PointerHandler {
 public:
  Handle<RectTransform> content;
  /// Null: the scroll view's own rect.
  Handle<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movement = ScrollMovement::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  /// Canvas units a wheel step.
  float scrollSensitivity = 40;
  Handle<Scrollbar> horizontalScrollbar;
  Handle<Scrollbar> verticalScrollbar;
  /// The normalized position after any change.
  UiEvent<Vec2> onValueChanged;

  Vec2 normalizedPosition() const;
  /// Lays out a dirty canvas first, so that content grown this frame is measured as it is now.
  void SetNormalizedPosition(Vec2 position);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  /// Canvas units a second.
  Vec2 velocity() const { return velocity_; }

  bool Accepts(PointerEventKind kind) const override {
    return kind == PointerEventKind::Drag || kind == PointerEventKind::Scroll;
  }
  void OnDragStart(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnDragEnd(const PointerEvent& event) override;
  void OnScroll(const PointerEvent& event) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  static void Register(reflect::Registry& registry);

 private:
  /// The content's rect in the viewport's space, and the viewport's own.
  struct Bounds {
    render::Rect view, content;
  };
  bool Measure(Bounds& b) const;
  /// How far the content must move to be back inside its bounds.
  Vec2 Offset(const Bounds& b, Vec2 delta = {}) const;
  /// Moves the content's anchored position to `position` (axes that do not scroll stay).
  void MoveContent(Vec2 position);
  Vec2 ContentPosition() const;
  bool PointerLocal(const PointerEvent& event, Vec2& local) const;
  void SyncScrollbars();
  void Changed();

  bool dragging_ = false;
  Vec2 dragStartPointer_;
  Vec2 dragStartContent_;
  Vec2 velocity_;
  Vec2 lastPosition_;
  bool haveLast_ = false;
  bool syncing_ = false;
  std::uint32_t horizontalListener_ = 0;
  std::uint32_t verticalListener_ = 0;
};

}  // namespace engine::ui
