#pragma once
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/render/camera.h"
#include "engine/ui/pointer_handler.h"

namespace engine {
class World;
}
namespace engine::input {
class InputService;
}

namespace engine::ui {

class Canvas;

/// The World's canvas UI, after Update each frame (step 3): lays out dirty canvases, finds the
/// node under the pointer (the mouse, or the first touch, whichever moved last) and delivers
/// the pointer's events to PointerHandlers; keeps the selected object. Needs an InputService to
/// see the pointer; world canvases are hit through the main camera.
///
/// The node under the pointer is the last drawn that is hit: canvases in reverse draw order
/// (overlays by descending sortOrder, later enabled first, then world canvases by descending
/// sortingLayer and orderInLayer), nodes in reverse tree order. A node is hit when it is active,
/// not scaled to 0, inside every ClipRect above it, and one of its enabled hitTarget images or
/// labels has the point inside its rect and passes its HitTest. A press selects the nearest
/// selectable handler's node from the hit up (a Control), or clears the selection.
class UIService final : public Service {
 public:
  /// Takes in the canvases already enabled in `world`.
  explicit UIService(World& world);

  /// The service of `world`, or null when it has none.
  static UIService* Of(World& world);

  /// Pixels the pointer moves from its press before a drag starts.
  float dragThreshold = 10;

  /// The node under `screen` (pixels from the bottom-left), or null; lays out dirty canvases
  /// first. O(nodes) over the canvases above the hit, with no allocation.
  GameObject* HitTest(Vec2 screen);
  /// The node under the pointer as of this frame's update.
  Handle<GameObject> hovered() const { return hit_; }

  /// The selected object (null handle for none); a selection change tells its handlers
  /// (OnDeselect on the old, then OnSelect on the new).
  Handle<GameObject> selected() const { return selected_; }
  void SetSelected(Handle<GameObject> object);
  void ClearSelected() { SetSelected({}); }

  /// Navigate (a 2D value) and Submit (a button) come from the map `map` of the input asset
  /// named `asset`, looked up each frame: nothing while it is missing or disabled. Navigate moves
  /// the selection (Control::OnMove, then FindNeighbour) on its press, again after
  /// kRepeatDelay held and then every kRepeatInterval; with nothing selected it selects the
  /// topmost canvas's initialSelection. Submit goes to the selected control (Cancel is the
  /// game's).
  void SetNavigationActions(std::string asset, std::string map);
  static constexpr float kRepeatDelay = 0.5f;
  static constexpr float kRepeatInterval = 0.1f;

  void Update() override;

  // Used by canvases and handlers.
  void AddCanvas(Handle<Canvas> canvas);
  void RemoveCanvas(Handle<Canvas> canvas);
  void HandlerDisabled(PointerHandler& handler);

 private:
  /// Whether world canvases can be hit this frame: true when there is a main camera.
  bool UpdateCamera();
  /// Canvases in reverse draw order, into sorted_.
  void SortCanvases();
  GameObject* HitCanvas(Canvas& canvas, Vec2 screen);
  void UpdateHover(const PointerEvent& event);
  void UpdatePress(PointerEvent& event, bool wentDown, bool held, bool wentUp);
  void UpdateNavigation(input::InputService& input);
  /// One Navigate step towards `direction` (a unit axis vector).
  void Navigate(Vec2 direction);
  /// Selects the nearest selectable node from `node` up, or clears the selection.
  void SelectUnder(GameObject* node);
  /// The nearest node from `node` up with an active handler that accepts `kind`.
  static Handle<GameObject> NearestHandler(GameObject* node, PointerEventKind kind);
  /// Calls `fn` on each active handler of `object`; what a handler throws is logged.
  void Send(Handle<GameObject> object, PointerEventKind kind, void (PointerHandler::*fn)(const PointerEvent&),
            const PointerEvent& event);

  World& world_;
  std::vector<Handle<Canvas>> canvases_;  // in enable order
  std::vector<Handle<Canvas>> sorted_;
  render::Camera camera_;
  bool haveCamera_ = false;

  Handle<GameObject> hit_;
  std::vector<Handle<PointerHandler>> hovered_;  // outermost first
  std::vector<Handle<PointerHandler>> nextHovered_;
  Vec2 lastPosition_;
  bool pressed_ = false;
  bool dragging_ = false;
  Vec2 pressPosition_;
  Handle<GameObject> pressTarget_;
  Handle<GameObject> clickTarget_;
  Handle<GameObject> dragTarget_;
  Handle<GameObject> selected_;

  std::string navigationAsset_;
  std::string navigationMap_;
  Vec2 navigationHeld_;  // the axis direction held, zero for none
  float navigationTimer_ = 0;
};

}  // namespace engine::ui
