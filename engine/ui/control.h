#pragma once
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_handler.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

class Image;

/// What a control shows itself as, most urgent first: a control that is not interactable is
/// Disabled whatever else holds, one held under the pointer Pressed, the selected one Selected,
/// one under the pointer Highlighted.
enum class ControlState { Normal, Highlighted, Pressed, Selected, Disabled };

/// The target graphic's tint in each state, over its own colour.
struct ControlColors {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color selected{0.96f, 0.96f, 0.96f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

/// How the selection leaves a control by Navigate.
enum class NavigationMode {
  Automatic,  // to the nearest interactable control that way, on the same canvas
  Explicit,   // to the named neighbour only (none where none is named)
  None,       // never
};

struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  /// Explicit neighbours (objects with a Control).
  Handle<GameObject> up, down, left, right;
};

/// The base of the canvas UI's controls (buttons, toggles, sliders, fields): a PointerHandler that
/// can be selected, shows its state by tinting its target graphic, and takes Navigate and Submit
/// from the UI service. A control that is not interactable takes no click, navigation or
/// submit; turning non-interactable, inactive or disabled while selected deselects it. A press
/// on a control selects it (the UI service clears the selection on a press elsewhere).
class Control : public PointerHandler {
 public:
  /// The image tinted by state; null tints nothing.
  Handle<Image> targetGraphic;
  ControlColors colors;
  Navigation navigation;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  /// Interactable, enabled and active: the control takes input.
  bool IsInteractable() const;
  ControlState state() const;
  bool isSelected() const;
  bool isHovered() const { return hovered_; }
  bool isPressed() const { return pressed_; }

  /// Where Navigate towards `direction` (a unit step: right is +x, up is +y) goes from here: the
  /// explicit neighbour, or for automatic navigation the interactable control on this canvas
  /// whose rect centre lies most nearly that way and closest (its offset's cosine to the
  /// direction over its distance, largest first, among those ahead of this one); null for none.
  Control* FindNeighbour(Vec2 direction) const;

  /// Navigate towards `direction` while selected; true when the control used it itself (a
  /// slider's step), so that the selection stays.
  virtual bool OnMove(Vec2 direction) {
    (void)direction;
    return false;
  }
  /// Submit while selected and interactable.
  virtual void OnSubmit() {}

  bool Selectable() const override { return IsInteractable(); }
  void OnPointerEnter(const PointerEvent& event) override;
  void OnPointerExit(const PointerEvent& event) override;
  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnSelect() override { ApplyTint(); }
  void OnDeselect() override { ApplyTint(); }
  void OnEnable() override;
  void OnDisable() override;

  static void Register(reflect::Registry& registry);

 protected:
  /// Tints the target graphic with the state's colour; subclasses call it when their own state
  /// shows.
  void ApplyTint() const;

 private:
  /// The rect centre in screen pixels (world canvases through their camera are compared in
  /// world units: neighbours share a canvas).
  Vec2 Centre() const;

  bool interactable_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace engine::ui
