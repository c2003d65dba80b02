#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

/// The pointer as an event sees it. Points are screen pixels from the bottom-left.
struct PointerEvent {
  Vec2 position;
  /// Moved since the last frame.
  Vec2 delta;
  /// Where the press that is held (or just ended) began.
  Vec2 pressPosition;
  /// Wheel steps this frame (OnScroll).
  Vec2 scroll;
  /// The node under the pointer; null over nothing.
  Handle<GameObject> hit;
  /// The main camera's view, for placing the pointer on world canvases (RectTransform::
  /// ScreenToLocal); null without one. Valid during the call only.
  const render::Camera* camera = nullptr;
};

/// The events that bubble from the node under the pointer to the nearest handler that takes them.
enum class PointerEventKind { Down, Up, Click, Drag, Scroll };

/// Receives the pointer's events on a UI node. Enter and exit reach every handler on each node
/// whose subtree the pointer comes into or leaves (exits deepest first, then enters outermost
/// first); a handler that is disabled, deactivated or destroyed while hovered gets its exit
/// then. The other events go to the handlers of the nearest node, from the hit node up, with a
/// handler that `Accepts` them. A click is a press and a release on the same click handler with
/// no drag taken by another handler in between; a drag starts once the pointer moves past the
/// UI service's threshold from where it was pressed, and goes to the drag handler found at the
/// press (the press's handler then gets its up at once, and no click).
class PointerHandler : public Component {
 public:
  /// Whether the bubbling event `kind` stops here; all of them by default.
  virtual bool Accepts(PointerEventKind kind) const {
    (void)kind;
    return true;
  }

  virtual void OnPointerEnter(const PointerEvent& event) { (void)event; }
  virtual void OnPointerExit(const PointerEvent& event) { (void)event; }
  virtual void OnPointerDown(const PointerEvent& event) { (void)event; }
  virtual void OnPointerUp(const PointerEvent& event) { (void)event; }
  virtual void OnClick(const PointerEvent& event) { (void)event; }
  virtual void OnDragStart(const PointerEvent& event) { (void)event; }
  virtual void OnDrag(const PointerEvent& event) { (void)event; }
  virtual void OnDragEnd(const PointerEvent& event) { (void)event; }
  virtual void OnScroll(const PointerEvent& event) { (void)event; }
  /// Whether a press here selects this node (the UI service clears the selection on a press over
  /// no selectable node). None by default.
  virtual bool Selectable() const { return false; }
  /// The node became, or stopped being, the UI service's selected object.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

  /// Tells the UI service, so that a hovered handler going away gets its exit.
  void OnDisable() override;
};

}  // namespace engine::ui
