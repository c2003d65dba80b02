/*
 * Combines a control's own flags with the selection held by the UI service into one state, and
 * shows it as a tint. The pointer handlers set a flag and then call ApplyTint, which derives the
 * state afresh. The selection is not stored here, so isSelected asks the service each time.
 * FindNeighbour only picks where Navigate would go; moving the selection is left to its caller.
 */
#include "engine/ui/control.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_service.h"

namespace engine::ui {

void Control::SetInteractable(bool interactable) {
  // The flag changes before the selection is cleared, so any repaint on the way already sees
  // Disabled.
  interactable_ = interactable;
  if (!interactable && isSelected()) {
    if (UIService* ui = UIService::Of(world())) ui->ClearSelected();
  }
  ApplyTint();
}

bool Control::IsInteractable() const { return interactable_ && isActiveAndEnabled() && !isDestroyPending(); }

// Compares objects, not components: the service selects a GameObject, and this control counts as
// selected when it sits on that one.
bool Control::isSelected() const {
  const UIService* ui = UIService::Of(world());
  return ui && ui->selected() == objectHandle();
}

// The first match wins, so the order of the tests is the priority: a selected control held down
// shows Pressed, and Selected again once released if it is still selected.
ControlState Control::state() const {
  if (!IsInteractable()) return ControlState::Disabled;
  if (pressed_) return ControlState::Pressed;
  if (isSelected()) return ControlState::Selected;
  if (hovered_) return ControlState::Highlighted;
  return ControlState::Normal;
}

void Control::ApplyTint() const {
  Image* image = targetGraphic.Get();
  if (!image) return;
  switch (state()) {
    case ControlState::Normal: image->SetTint(colors.normal); break;
    case ControlState::Highlighted: image->SetTint(colors.highlighted); break;
    case ControlState::Pressed: image->SetTint(colors.pressed); break;
    case ControlState::Selected: image->SetTint(colors.selected); break;
    case ControlState::Disabled: image->SetTint(colors.disabled); break;
  }
}

void Control::OnPointerEnter(const PointerEvent&) {
  // Noted even while not interactable, so a control that becomes interactable under the pointer
  // shows Highlighted at once.
  hovered_ = true;
  ApplyTint();
}

void Control::OnPointerExit(const PointerEvent&) {
  hovered_ = false;
  ApplyTint();
}

void Control::OnPointerDown(const PointerEvent&) {
  // A press that begins while the control is not interactable is not remembered, so enabling it
  // before the release does not show Pressed.
  pressed_ = IsInteractable();
  ApplyTint();
}

void Control::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyTint();
}

// Paints the current state at once; otherwise the graphic would keep its former tint until the
// next event.
void Control::OnEnable() { ApplyTint(); }

void Control::OnDisable() {
  PointerHandler::OnDisable();
  // The release may not reach a disabled control, so the press is dropped here rather than showing
  // again on enable.
  pressed_ = false;
  if (isSelected()) {
    if (UIService* ui = UIService::Of(world())) ui->ClearSelected();
  }
  ApplyTint();
}

Vec2 Control::Centre() const {
  const RectTransform* rt = gameObject().TryGet<RectTransform>();
  if (!rt) return gameObject().Position().xy();
  const auto corners = rt->WorldCorners();
  // The midpoint of two opposite corners is the centre for a rotated rect too: (0, 0) and (40, 20)
  // give (20, 10).
  return (corners[0] + corners[2]) * 0.5f;
}

Control* Control::FindNeighbour(Vec2 direction) const {
  switch (navigation.mode) {
    case NavigationMode::None: return nullptr;
    case NavigationMode::Explicit: {
      // Up and down are tested first, from 0.5 on: (0.8, 0.6) goes up, while (0.9, 0.4) goes
      // right.
      Handle<GameObject> next = direction.y > 0.5f    ? navigation.up
                                : direction.y < -0.5f ? navigation.down
                                : direction.x < 0     ? navigation.left
                                                      : navigation.right;
      GameObject* o = next.Get();
      Control* c = o ? o->TryGet<Control>() : nullptr;
      // A named neighbour that cannot take input ends the move; no other control is searched for
      // in its place.
      return c && c->IsInteractable() ? c : nullptr;
    }
    case NavigationMode::Automatic: break;
  }
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  if (!canvas) return nullptr;
  std::vector<Control*> all;
  canvas->gameObject().GetComponentsInChildren<Control>(all);
  const Vec2 from = Centre();
  Control* best = nullptr;
  float bestScore = 0;
  for (Control* c : all) {
    // Mode None also keeps a control from being reached by automatic navigation, though an
    // explicit neighbour may still name it.
    if (c == this || !c->IsInteractable() || c->navigation.mode == NavigationMode::None) continue;
    const Vec2 offset = c->Centre() - from;
    const float along = offset.x * direction.x + offset.y * direction.y;
    // Drops what lies behind or exactly sideways, and also a control with the same centre, whose
    // zero offset would divide by zero below.
    if (along <= 0) continue;
    // Cosine over distance is along / |offset|^2: ahead and near wins over far or aside.
    const float score = along / (offset.x * offset.x + offset.y * offset.y);
    // A tie keeps the control found first. Moving right, offsets (100, 0) and (50, 50) both score
    // 0.01, and (60, 20) beats them with 60 / 4000 = 0.015.
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

void Control::Register(reflect::Registry& registry) {
  registry.Record<ControlColors>("ControlColors")
      .Field("normal", &ControlColors::normal)
      .Field("highlighted", &ControlColors::highlighted)
      .Field("pressed", &ControlColors::pressed)
      .Field("selected", &ControlColors::selected)
      .Field("disabled", &ControlColors::disabled);
  registry.Enum<NavigationMode>("NavigationMode", {{"Automatic", NavigationMode::Automatic},
                                                   {"Explicit", NavigationMode::Explicit},
                                                   {"None", NavigationMode::None}});
  registry.Record<Navigation>("Navigation")
      .Field("mode", &Navigation::mode)
      .Field("up", &Navigation::up)
      .Field("down", &Navigation::down)
      .Field("left", &Navigation::left)
      .Field("right", &Navigation::right);
  registry.Component<Control>("Control")
      .Field("interactable", &Control::interactable_)
      .Field("targetGraphic", &Control::targetGraphic)
      .Field("colors", &Control::colors)
      .Field("navigation", &Control::navigation);
}

}  // namespace engine::ui
