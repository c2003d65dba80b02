#pragma once
#include "engine/core/handle.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class Image;
class ToggleGroup;

/// An on/off control: a click or Submit flips it; `graphic` (the check mark) shows while on.
/// `onValueChanged` follows every change, one set from code included. In a group, switching one
/// on switches the group's others off first (each notifying), then notifies the on; a toggle
/// that is the group's only one on stays on unless the group allows all off.
class Toggle : public Control {
 public:
  Handle<Image> graphic;
  Handle<ToggleGroup> group;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Does nothing when `value` is the state already; `notify` false changes silently.
  void SetOn(bool value, bool notify = true);

  void OnClick(const PointerEvent& event) override;
  void OnSubmit() override;
  void OnEnable() override;

  static void Register(reflect::Registry& registry);

 private:
  friend class ToggleGroup;
  /// Sets and notifies, with no group rule.
  void Apply(bool value, bool notify);
  void ShowGraphic() const;

  bool isOn_ = false;
};

/// Toggles naming this group in their `group` are exclusive: at most one on; with `allowAllOff`
/// false, once one is on one stays on.
class ToggleGroup : public Component {
 public:
  bool allowAllOff = false;

  /// The active toggles of this group under the group's root object, in tree order.
  std::vector<Toggle*> Toggles() const;
  /// The first toggle on other than `except`, or null.
  Toggle* FirstOn(const Toggle* except = nullptr) const;

  static void Register(reflect::Registry& registry);
};

}  // namespace engine::ui
