#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_device_info.h"

namespace engine::input {

/// What a control reads, within its device.
enum class ControlKind {
  Key,             // index: SDL scancode
  KeyPair,         // index, index2: either of two scancodes ("shift" is left or right shift)
  AnyKey,          // every key of the keyboard
  MouseButton,     // index: SDL button number
  MousePosition,   // pixels from the bottom-left corner
  MouseDelta,      // pixels moved this frame, y up
  MouseScroll,     // wheel steps this frame
  PadButton,       // index: SDL_GameControllerButton
  PadStick,        // index: 0 left, 1 right; a 2D value with y up
  PadStickPart,    // index: stick; index2: 0 up, 1 down, 2 left, 3 right; 0..1
  PadTrigger,      // index: 0 left, 1 right; 0..1
  PadDpad,         // a 2D value from the four d-pad buttons
  TouchPosition,   // the primary touch, pixels from the bottom-left corner
  TouchPress,      // whether a finger is down
  PointerPosition, // the mouse or the primary touch, whichever was used last
  PointerPress,
  PointerDelta,
  JoystickStick,      // a 2D value with y up
  JoystickStickPart,  // index2: 0 up, 1 down, 2 left, 3 right; 0..1
  JoystickHat,        // a 2D value of whole steps
  Absent,          // a device this platform never has
};

/// One resolved control of a binding path such as "<Keyboard>/space".
struct InputControl {
  DeviceKind device = DeviceKind::None;
  ControlKind kind = ControlKind::Absent;
  int index = 0;
  int index2 = 0;

  /// Whether it reads as a button (press and release) rather than a position or vector.
  bool IsButtonLike() const;

  friend bool operator==(const InputControl&, const InputControl&) = default;
};

/// Resolves a binding path into the controls it names: "<Keyboard>/w", "<Gamepad>/leftStick",
/// "<Gamepad>/leftStick/up", "<Mouse>/leftButton", "<Pointer>/position" (mouse and touch),
/// "<Touchscreen>/touch*/press", "<Joystick>/stick", "<Joystick>/{Hatswitch}", "*/{Submit}",
/// "*/{Cancel}". Paths of devices the game never has ("<XRController>/...", "<Pen>/...")
/// resolve to one absent control.
/// An unknown device or control gives nothing and sets `error`.
std::optional<std::vector<InputControl>> ResolveControlPath(std::string_view path,
                                                            std::string& error);
/// The same into `out` (its contents replaced, its storage kept); false when it fails.
bool ResolveControlPath(std::string_view path, std::vector<InputControl>& out, std::string& error);

}  // namespace engine::input
