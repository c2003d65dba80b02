#pragma once
#include <string_view>

namespace engine::input {

/// The kinds of device the game reads. The joystick is the on-screen touch stick, driven by
/// injection from the interface. Pens and XR controllers have no device here; bindings to
/// them load but never actuate.
enum class DeviceKind { None, Keyboard, Mouse, Gamepad, Touchscreen, Joystick };

/// Which device drove an action, as its start notice reports it.
struct InputDeviceInfo {
  DeviceKind kind = DeviceKind::None;
  /// A gamepad of the XInput family (Xbox 360 / One / Series layouts).
  bool xinput = false;

  friend bool operator==(const InputDeviceInfo&, const InputDeviceInfo&) = default;
};

std::string_view DeviceKindName(DeviceKind kind);

}  // namespace engine::input
