/*
 * Turns pointer and navigation input into calls on canvas UI objects, once per Update. Update
 * reads the devices, finds the topmost node under the pointer, then runs hover, press, scroll and
 * navigation in that order, so the pointer steps share one hit. Hit testing walks canvases and
 * nodes in the reverse of drawing, so the first hit wins. Targets kept between frames are handles,
 * because a callback may destroy or disable what comes next; for the same reason handler lists are
 * copied before they are walked. Event callbacks run through CallGuarded, so one that throws does
 * not stop the rest.
 */
#include "engine/ui/ui_service.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/camera_view.h"
#include "engine/render/main_camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/node_pose.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_field.h"

namespace engine::ui {

namespace {

// Half open: with x 0 and w 10, 0 is inside and 10 is not, so a point on the edge shared by two
// adjacent rects belongs to just one.
bool Inside(const render::Rect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// Reverse draw order: overlays over world canvases, then the higher sort key first.
struct CanvasKey {
  int overlay, layer, order;
  // Compares the fields in declaration order, so reordering them changes which canvas gets the
  // pointer.
  auto operator<=>(const CanvasKey&) const = default;
};
// An overlay with sortOrder -5 gives {1, -5, 0} and still beats a world canvas on layer 100, {0,
// 100, n}, because the first field decides.
CanvasKey KeyOf(const Canvas& c) {
  if (c.renderMode == CanvasRenderMode::ScreenSpaceOverlay) return {1, c.sortOrder, 0};
  return {0, c.sortingLayer, c.orderInLayer};
}

// Both catch blocks still use `handler` after the call, which relies on destruction being deferred
// when a callback destroys its own object.
void CallGuarded(PointerHandler& handler, const char* what, auto&& fn) {
  try {
    fn(handler);
  } catch (const std::exception& e) {
    LogError("ui: {} threw in {}: {}", handler.gameObject().Path(), what, e.what());
  } catch (...) {
    LogError("ui: {} threw in {}", handler.gameObject().Path(), what);
  }
}

// The handlers of `object` now, as handles: a handler may destroy or add others while called.
std::vector<Handle<PointerHandler>> HandlersOf(const GameObject& object) {
  std::vector<Handle<PointerHandler>> out;
  for (const auto& c : object.components()) {
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->isActiveAndEnabled() && !h->isDestroyPending()) {
      out.push_back(h->HandleAs<PointerHandler>());
    }
  }
  return out;
}

}  // namespace

// Canvases enabled before the service existed are collected here; AddCanvas ignores a repeat, so
// one that also reports itself is not listed twice.
UIService::UIService(World& world) : world_(world) {
  for (Canvas* c : world.FindObjectsOfType<Canvas>()) {
    if (c->isActiveAndEnabled()) canvases_.push_back(c->HandleAs<Canvas>());
  }
}

UIService* UIService::Of(World& world) { return world.FindService<UIService>(); }

// Gives a hovered handler its exit at once rather than at the next Update. An override has to call
// this one to keep that.
void PointerHandler::OnDisable() {
  if (UIService* s = UIService::Of(world())) s->HandlerDisabled(*this);
}

void UIService::AddCanvas(Handle<Canvas> canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UIService::RemoveCanvas(Handle<Canvas> canvas) { std::erase(canvases_, canvas); }

// On false, camera_ keeps its previous value, so the caller must go by the result before using it.
bool UIService::UpdateCamera() {
  const render::MainCamera* main = world_.FindObjectOfType<render::MainCamera>();
  if (!main) return false;
  camera_ = render::SteadyView(*main);
  // A headless renderer never starts a frame, so its camera may not know the output's size.
  const Vec2 screen = Canvas::ScreenSize(world_);
  camera_.SetPixelSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
  return true;
}

void UIService::SortCanvases() {
  sorted_.clear();
  // Dead handles must go first: the loop and the comparison below dereference without a check.
  std::erase_if(canvases_, [](const Handle<Canvas>& h) { return h.IsNull(); });
  // Filled backwards because the sort is stable: canvases A then B, enabled in that order with
  // equal keys, come out as B, A, so the later one is hit first.
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    if ((*it)->isActiveAndEnabled()) sorted_.push_back(*it);
  }
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const Handle<Canvas>& a, const Handle<Canvas>& b) { return KeyOf(*b.Get()) < KeyOf(*a.Get()); });
}

GameObject* UIService::HitTest(Vec2 screen) {
  SortCanvases();
  bool cameraKnown = false;
  haveCamera_ = false;
  for (const auto& h : sorted_) {
    Canvas& canvas = *h.Get();
    // Layout comes before the walk, so the rects tested are up to date. Canvases below a hit are
    // not reached in this call.
    canvas.RebuildIfDirty();
    // The camera is read at most once per hit test, and only if a world canvas is reached.
    // Overlays sort first, so a hit on one skips it.
    if (canvas.renderMode == CanvasRenderMode::WorldSpace && !cameraKnown) {
      haveCamera_ = UpdateCamera();
      cameraKnown = true;
    }
    if (GameObject* hit = HitCanvas(canvas, screen)) return hit;
  }
  return nullptr;
}

GameObject* UIService::HitCanvas(Canvas& canvas, Vec2 screen) {
  const bool overlay = canvas.renderMode == CanvasRenderMode::ScreenSpaceOverlay;
  if (!overlay && !haveCamera_) return nullptr;
  const render::Camera* camera = overlay ? nullptr : &camera_;
  // Node rects are tested against `point`, in the canvas root's space: pixels for an overlay,
  // world units otherwise. The images' and labels' own HitTest takes the raw screen position and
  // the camera instead.
  const Vec2 point = overlay ? screen : camera_.ScreenToWorldPoint(screen);

  // Depth first, children last to first, then the node itself: the reverse of drawing.
  struct Walker {
    Vec2 screen, point;
    const render::Camera* camera;
    GameObject* Hit(GameObject& node, const NodePose& pose) const {
      if (!node.activeInHierarchy() || node.isDestroyPending()) return nullptr;
      // A node scaled to 0 on an axis has no area to hit; returning here drops its children too.
      if (pose.scale.x == 0 || pose.scale.y == 0) return nullptr;
      const Vec2 local = pose.ToLocal(point);
      const RectTransform* rt = nullptr;
      bool clips = false, targets = false;
      for (const auto& c : node.components()) {
        Component* comp = c.get();
        if (comp->isDestroyPending()) continue;
        // Exact types first: a type compare costs less than a cast, and this runs per node.
        const std::type_info& type = typeid(*comp);
        if (type == typeid(RectTransform)) {
          rt = static_cast<const RectTransform*>(comp);
        } else if (type == typeid(Label)) {
          targets = targets || (comp->enabled() && static_cast<const Label*>(comp)->hitTarget);
        } else if (type == typeid(ClipRect)) {
          clips = clips || comp->enabled();
        } else if (auto* image = dynamic_cast<const Image*>(comp)) {
          // Images of every kind come through this cast. The casts after it catch classes derived
          // from the types compared exactly above.
          targets = targets || (image->enabled() && image->hitTarget);
        } else if (auto* r = dynamic_cast<const RectTransform*>(comp)) {
          rt = r;
        } else if (auto* label = dynamic_cast<const Label*>(comp)) {
          targets = targets || (label->enabled() && label->hitTarget);
        } else if (dynamic_cast<const ClipRect*>(comp)) {
          clips = clips || comp->enabled();
        }
      }
      if (!rt) return nullptr;
      const bool inside = Inside(rt->rect(), local);
      // Only a clipping node cuts off its subtree. Without a clip the walk goes on even when the
      // point misses this node, since a child may lie outside its parent's rect.
      if (clips && !inside) return nullptr;
      const auto& children = node.children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (GameObject* child = it->Get()) {
          if (GameObject* hit = Hit(*child, pose.Child(child->transform()))) return hit;
        }
      }
      // The flags gathered above spare most nodes the second pass over components, with its casts
      // and finer tests.
      if (!targets || !inside) return nullptr;
      for (const auto& c : node.components()) {
        Component* comp = c.get();
        if (comp->isDestroyPending() || !comp->enabled()) continue;
        // A component that refuses the point, despite its rect containing it, does not end the
        // search: the next image or label on the node may still accept it.
        if (auto* image = dynamic_cast<const Image*>(comp); image && image->hitTarget && image->HitTest(screen, camera)) {
          return &node;
        }
        if (auto* label = dynamic_cast<const Label*>(comp); label && label->hitTarget && label->HitTest(screen, camera)) {
          return &node;
        }
      }
      return nullptr;
    }
  };
  GameObject& root = canvas.gameObject();
  return Walker{screen, point, camera}.Hit(root, NodePose::Of(root));
}

// Climbs from the hit node because the hit is often a mere part of a control: a press on a
// button's label finds the button. Returns the node, not the handler; Send then reaches every
// accepting handler on it.
Handle<GameObject> UIService::NearestHandler(GameObject* node, PointerEventKind kind) {
  for (GameObject* o = node; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && h->isActiveAndEnabled() && !h->isDestroyPending() && h->Accepts(kind)) return o->handle();
    }
  }
  return {};
}

void UIService::Send(Handle<GameObject> object, PointerEventKind kind,
                     void (PointerHandler::*fn)(const PointerEvent&), const PointerEvent& event) {
  const GameObject* o = object.Get();
  if (!o) return;
  for (const auto& h : HandlersOf(*o)) {
    PointerHandler* handler = h.Get();
    // Checked again for each call, since a handler earlier in the list may have destroyed or
    // disabled this one.
    if (!handler || !handler->isActiveAndEnabled() || !handler->Accepts(kind)) continue;
    CallGuarded(*handler, "a pointer event", [&](PointerHandler& p) { (p.*fn)(event); });
  }
}

void UIService::HandlerDisabled(PointerHandler& handler) {
  const auto h = handler.HandleAs<PointerHandler>();
  auto it = std::find(hovered_.begin(), hovered_.end(), h);
  if (it == hovered_.end()) return;
  // Removed before the call, so a handler that is disabled again from its own OnPointerExit does
  // not get a second exit.
  hovered_.erase(it);
  PointerEvent event;
  event.position = lastPosition_;
  event.hit = hit_;
  CallGuarded(handler, "OnPointerExit", [&](PointerHandler& p) { p.OnPointerExit(event); });
}

// Tells only the difference between two frames: going from [panel, button A] to [panel, button B],
// A gets an exit, B gets an enter and the panel hears nothing.
void UIService::UpdateHover(const PointerEvent& event) {
  nextHovered_.clear();
  std::vector<GameObject*> path;
  for (GameObject* o = event.hit.Get(); o; o = o->parent()) path.push_back(o);
  // `path` runs from the hit up to the root; reading it backwards puts the outermost handlers
  // first, so enters go from the outside in.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    for (const auto& h : HandlersOf(**it)) nextHovered_.push_back(h);
  }
  const auto contains = [](const std::vector<Handle<PointerHandler>>& v, Handle<PointerHandler> h) {
    return std::find(v.begin(), v.end(), h) != v.end();
  };
  // Exits deepest first. A handler may disable another meanwhile, which then has had its exit.
  const std::vector<Handle<PointerHandler>> before = hovered_;
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    if (contains(nextHovered_, *it) || !contains(hovered_, *it)) continue;
    std::erase(hovered_, *it);
    if (PointerHandler* p = it->Get()) CallGuarded(*p, "OnPointerExit", [&](PointerHandler& x) { x.OnPointerExit(event); });
  }
  const std::vector<Handle<PointerHandler>> next = nextHovered_;
  for (const auto& h : next) {
    if (contains(hovered_, h)) continue;
    PointerHandler* p = h.Get();
    if (!p || !p->isActiveAndEnabled()) continue;
    // Listed before the call, so that a handler disabling itself in OnPointerEnter is found by
    // HandlerDisabled and gets its exit.
    hovered_.push_back(h);
    CallGuarded(*p, "OnPointerEnter", [&](PointerHandler& x) { x.OnPointerEnter(event); });
  }
}

// Runs one press from down to release. The three targets are chosen at the press and may differ:
// for a button in a scroll view, press and click go to the button and drag to the view.
void UIService::UpdatePress(PointerEvent& event, bool wentDown, bool held, bool wentUp) {
  GameObject* hit = event.hit.Get();
  if (wentDown && !pressed_) {
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = event.position;
    event.pressPosition = pressPosition_;
    SelectUnder(hit);
    pressTarget_ = NearestHandler(hit, PointerEventKind::Down);
    clickTarget_ = NearestHandler(hit, PointerEventKind::Click);
    dragTarget_ = NearestHandler(hit, PointerEventKind::Drag);
    Send(pressTarget_, PointerEventKind::Down, &PointerHandler::OnPointerDown, event);
  }
  if (!pressed_) return;
  event.pressPosition = pressPosition_;
  if (!dragging_) {
    const Vec2 moved = event.position - pressPosition_;
    // Measured in a straight line from the press, not along the path: with a threshold of 10, an
    // offset of (6, 8) starts a drag and (6, 7), about 9.2, does not.
    if (!dragTarget_.IsNull() && std::hypot(moved.x, moved.y) >= dragThreshold) {
      dragging_ = true;
      Send(dragTarget_, PointerEventKind::Drag, &PointerHandler::OnDragStart, event);
      // A drag taken by another handler (a scroll view under a button) ends the press there.
      if (dragTarget_ != clickTarget_) {
        // The exchange empties pressTarget_, so the release further down sends no second
        // OnPointerUp.
        Send(std::exchange(pressTarget_, {}), PointerEventKind::Up, &PointerHandler::OnPointerUp, event);
        clickTarget_ = {};
      }
      Send(dragTarget_, PointerEventKind::Drag, &PointerHandler::OnDrag, event);
    }
  } else if (event.delta.x != 0 || event.delta.y != 0) {
    Send(dragTarget_, PointerEventKind::Drag, &PointerHandler::OnDrag, event);
  }
  // Ends when the button went up or is simply no longer held, so a press cannot stick if the up
  // edge was not seen. Down and up within one frame run through here in a single call.
  if (!wentUp && held) return;
  pressed_ = false;
  Send(std::exchange(pressTarget_, {}), PointerEventKind::Up, &PointerHandler::OnPointerUp, event);
  const Handle<GameObject> click = std::exchange(clickTarget_, {});
  // The release must resolve to the same click node as the press. Pressing a button's label and
  // releasing on its icon still clicks; releasing elsewhere does not.
  if (!click.IsNull() && NearestHandler(event.hit.Get(), PointerEventKind::Click) == click) {
    Send(click, PointerEventKind::Click, &PointerHandler::OnClick, event);
  }
  // A drag's end comes after the up and any click. A node taking both drags and clicks keeps its
  // clickTarget_, so a release over it sends OnClick first.
  if (std::exchange(dragging_, false)) {
    Send(dragTarget_, PointerEventKind::Drag, &PointerHandler::OnDragEnd, event);
  }
  dragTarget_ = {};
}

void UIService::Update() {
  auto* input = world_.FindService<input::InputService>();
  if (!input) {
    HitTest({-1e9f, -1e9f});  // lays out what is dirty all the same
    return;
  }
  const input::InputDevices& devices = input->devices();
  const input::ControlReading position = devices.Read({input::DeviceKind::Mouse, input::ControlKind::PointerPosition});
  const input::ControlReading press = devices.Read({input::DeviceKind::Mouse, input::ControlKind::PointerPress});
  const bool held = press.value.x >= 0.5f;
  PointerEvent event;
  event.position = position.value;
  event.delta = event.position - lastPosition_;
  lastPosition_ = event.position;
  // A lifted finger points at nothing; the mouse always points somewhere.
  const bool present = position.device.kind != input::DeviceKind::Touchscreen || held || press.wentUp;
  GameObject* hit = HitTest(event.position);
  // Refreshed by the hit test whenever a world canvas is up, the only place it is needed.
  event.camera = haveCamera_ ? &camera_ : nullptr;
  // The hit test runs even for a lifted finger, because it also does the layout; only its result
  // is dropped. The frame of the lift still keeps the hit, which the click in UpdatePress depends
  // on.
  hit_ = present && hit ? hit->handle() : Handle<GameObject>{};
  event.hit = hit_;
  UpdateHover(event);
  UpdatePress(event, press.wentDown, held, press.wentUp);
  // The target is looked up afresh through hit_, as the hover and press callbacks may have changed
  // the tree.
  if (const Vec2 scroll = devices.mouseScroll(); scroll.x != 0 || scroll.y != 0) {
    event.scroll = scroll;
    Send(NearestHandler(hit_.Get(), PointerEventKind::Scroll), PointerEventKind::Scroll, &PointerHandler::OnScroll,
         event);
  }
  UpdateNavigation(*input);
}

void UIService::SetNavigationActions(std::string asset, std::string map) {
  navigationAsset_ = std::move(asset);
  navigationMap_ = std::move(map);
}

void UIService::UpdateNavigation(input::InputService& input) {
  input::InputActionAsset* asset = navigationAsset_.empty() ? nullptr : input.FindActions(navigationAsset_);
  input::InputActionMap* map = asset ? asset->FindMap(navigationMap_) : nullptr;
  if (!map || !map->enabled()) {
    // Forgetting the direction makes one still held when the map comes back count as a new press.
    navigationHeld_ = {};
    return;
  }
  Vec2 direction;
  if (const input::InputAction* navigate = map->FindAction("Navigate")) {
    const Vec2 v = navigate->ReadVector();
    // The stronger axis, past half way, is the direction held.
    if (std::max(std::abs(v.x), std::abs(v.y)) >= 0.5f) {
      // (0.4, -0.8) gives (0, -1), (0.3, 0.4) gives no direction, and a tie such as (0.7, 0.7)
      // goes to the horizontal.
      direction = std::abs(v.x) >= std::abs(v.y) ? Vec2{v.x > 0 ? 1.0f : -1.0f, 0} : Vec2{0, v.y > 0 ? 1.0f : -1.0f};
    }
  }
  // A field being typed in, or left this very frame by Enter or Escape, keeps the keys: the
  // Enter that submitted it must not submit again and start a new edit.
  const GameObject* selected = selected_.Get();
  const TextField* field = selected ? selected->TryGet<TextField>() : nullptr;
  if (field && field->busyThisFrame()) {
    // Recording the direction without moving means a key still held when the field lets go waits
    // the full delay instead of stepping at once.
    navigationHeld_ = direction;
    navigationTimer_ = kRepeatDelay;
    return;
  }
  if (direction != navigationHeld_) {
    navigationHeld_ = direction;
    navigationTimer_ = kRepeatDelay;
    if (direction != Vec2{}) Navigate(direction);
  } else if (direction != Vec2{}) {
    // Unscaled time keeps the repeat at the same pace when game time is slowed or stopped.
    navigationTimer_ -= world_.time().unscaledDeltaTime;
    // At most one step a frame: a long frame does not leap across a menu.
    if (navigationTimer_ <= 0) {
      // Overshoot carries over: -0.03 becomes 0.07, keeping the average rate. After a long frame,
      // -0.28 would become -0.18 and is raised to 0, so missed steps do not pile up.
      navigationTimer_ = std::max(navigationTimer_ + kRepeatInterval, 0.0f);
      Navigate(direction);
    }
  }
  const input::InputAction* submit = map->FindAction("Submit");
  if (submit && submit->WasPressedThisFrame()) {
    // Read again rather than reusing `selected`: Navigate may have moved the selection this frame,
    // and Submit goes to the new one.
    if (GameObject* o = selected_.Get()) {
      if (Control* c = o->TryGet<Control>(); c && c->IsInteractable()) {
        CallGuarded(*c, "OnSubmit", [](PointerHandler& p) { static_cast<Control&>(p).OnSubmit(); });
      }
    }
  }
}

void UIService::Navigate(Vec2 direction) {
  GameObject* o = selected_.Get();
  Control* current = o ? o->TryGet<Control>() : nullptr;
  // With nothing usable selected, the step is spent on picking a starting point; the direction
  // itself is not applied.
  if (!current || !current->IsInteractable()) {
    SortCanvases();
    for (const auto& h : sorted_) {
      GameObject* first = h->initialSelection.Get();
      Control* c = first ? first->TryGet<Control>() : nullptr;
      if (c && c->IsInteractable()) {
        SetSelected(first->handle());
        return;
      }
    }
    return;
  }
  // Stays false if OnMove throws, so the selection then moves on to the neighbour as if the
  // control had not used the step.
  bool used = false;
  CallGuarded(*current, "OnMove", [&](PointerHandler& p) { used = static_cast<Control&>(p).OnMove(direction); });
  if (used) return;
  if (Control* next = current->FindNeighbour(direction)) SetSelected(next->objectHandle());
}

// Climbs past handlers that are not selectable. A null `node`, from a press on nothing, skips the
// loop and clears the selection.
void UIService::SelectUnder(GameObject* node) {
  for (GameObject* o = node; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && h->isActiveAndEnabled() && !h->isDestroyPending() && h->Selectable()) {
        SetSelected(o->handle());
        return;
      }
    }
  }
  ClearSelected();
}

void UIService::SetSelected(Handle<GameObject> object) {
  if (object == selected_) return;
  // Changed before any callback, so selected() already gives the new object inside OnDeselect, and
  // a nested SetSelected compares against it.
  const Handle<GameObject> old = std::exchange(selected_, object);
  if (const GameObject* o = old.Get()) {
    for (const auto& h : HandlersOf(*o)) {
      if (PointerHandler* p = h.Get()) CallGuarded(*p, "OnDeselect", [](PointerHandler& x) { x.OnDeselect(); });
    }
  }
  if (selected_ != object) return;  // a deselect handler chose another
  if (const GameObject* o = object.Get()) {
    for (const auto& h : HandlersOf(*o)) {
      if (PointerHandler* p = h.Get()) CallGuarded(*p, "OnSelect", [](PointerHandler& x) { x.OnSelect(); });
    }
  }
}

}  // namespace engine::ui
