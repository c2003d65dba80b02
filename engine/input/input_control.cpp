/*
 * Translates the textual control paths of binding data into InputControl values that name a
 * device, a kind of control and up to two numeric codes. ResolveControlPath splits a path at its
 * first slash, picks a lookup function by the device part and gives it the rest. The lookups use
 * constant tables and simple arithmetic on SDL codes, and keep no state. A name they do not know
 * gives an empty optional, which ResolveControlPath turns into an error message quoting the whole
 * path.
 */
#include "engine/input/input_control.h"

#include <SDL.h>

#include <array>
#include <utility>

namespace engine::input {

// These names have no angle brackets, unlike the devices in paths; the asset loader matches the
// "devices" of a control scheme against them, so changing one changes the data format.
std::string_view DeviceKindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard: return "Keyboard";
    case DeviceKind::Mouse: return "Mouse";
    case DeviceKind::Gamepad: return "Gamepad";
    case DeviceKind::Touchscreen: return "Touchscreen";
    case DeviceKind::Joystick: return "Joystick";
    case DeviceKind::None: break;
  }
  return "None";
}

// One direction of a stick counts as a button, as does a trigger; the whole stick, the dpad, the
// hat, positions, deltas and scroll do not.
bool InputControl::IsButtonLike() const {
  switch (kind) {
    case ControlKind::Key:
    case ControlKind::KeyPair:
    case ControlKind::AnyKey:
    case ControlKind::MouseButton:
    case ControlKind::PadButton:
    case ControlKind::PadTrigger:
    case ControlKind::PadStickPart:
    case ControlKind::JoystickStickPart:
    case ControlKind::TouchPress:
    case ControlKind::PointerPress: return true;
    default: return false;
  }
}

namespace {

// One key name with its SDL scancode. A second scancode makes it a pair, such as "shift" for the
// left or right key; SDL_SCANCODE_UNKNOWN there means a single key. Scancodes stand for positions
// on the keyboard, not for the letters of the current layout.
struct KeyName {
  std::string_view name;
  SDL_Scancode code;
  SDL_Scancode alternative = SDL_SCANCODE_UNKNOWN;
};

// Key names as the binding data writes them.
constexpr std::array kKeyNames = {
    KeyName{"space", SDL_SCANCODE_SPACE},
    KeyName{"enter", SDL_SCANCODE_RETURN},
    KeyName{"numpadEnter", SDL_SCANCODE_KP_ENTER},
    KeyName{"tab", SDL_SCANCODE_TAB},
    KeyName{"escape", SDL_SCANCODE_ESCAPE},
    KeyName{"backspace", SDL_SCANCODE_BACKSPACE},
    KeyName{"delete", SDL_SCANCODE_DELETE},
    KeyName{"insert", SDL_SCANCODE_INSERT},
    KeyName{"home", SDL_SCANCODE_HOME},
    KeyName{"end", SDL_SCANCODE_END},
    KeyName{"pageUp", SDL_SCANCODE_PAGEUP},
    KeyName{"pageDown", SDL_SCANCODE_PAGEDOWN},
    KeyName{"upArrow", SDL_SCANCODE_UP},
    KeyName{"downArrow", SDL_SCANCODE_DOWN},
    KeyName{"leftArrow", SDL_SCANCODE_LEFT},
    KeyName{"rightArrow", SDL_SCANCODE_RIGHT},
    KeyName{"backquote", SDL_SCANCODE_GRAVE},
    KeyName{"quote", SDL_SCANCODE_APOSTROPHE},
    KeyName{"semicolon", SDL_SCANCODE_SEMICOLON},
    KeyName{"comma", SDL_SCANCODE_COMMA},
    KeyName{"period", SDL_SCANCODE_PERIOD},
    KeyName{"slash", SDL_SCANCODE_SLASH},
    KeyName{"backslash", SDL_SCANCODE_BACKSLASH},
    KeyName{"leftBracket", SDL_SCANCODE_LEFTBRACKET},
    KeyName{"rightBracket", SDL_SCANCODE_RIGHTBRACKET},
    KeyName{"minus", SDL_SCANCODE_MINUS},
    KeyName{"equals", SDL_SCANCODE_EQUALS},
    KeyName{"capsLock", SDL_SCANCODE_CAPSLOCK},
    KeyName{"leftShift", SDL_SCANCODE_LSHIFT},
    KeyName{"rightShift", SDL_SCANCODE_RSHIFT},
    KeyName{"shift", SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
    KeyName{"leftCtrl", SDL_SCANCODE_LCTRL},
    KeyName{"rightCtrl", SDL_SCANCODE_RCTRL},
    KeyName{"ctrl", SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    KeyName{"leftAlt", SDL_SCANCODE_LALT},
    KeyName{"rightAlt", SDL_SCANCODE_RALT},
    KeyName{"alt", SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
};

struct PadButtonName {
  std::string_view name;
  SDL_GameControllerButton button;
};

// The "dpad/up" style names work because ResolveControlPath splits only at the first slash, so
// "<Gamepad>/dpad/up" arrives here as "dpad/up".
constexpr std::array kPadButtons = {
    PadButtonName{"buttonSouth", SDL_CONTROLLER_BUTTON_A},
    PadButtonName{"buttonEast", SDL_CONTROLLER_BUTTON_B},
    PadButtonName{"buttonWest", SDL_CONTROLLER_BUTTON_X},
    PadButtonName{"buttonNorth", SDL_CONTROLLER_BUTTON_Y},
    PadButtonName{"leftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    PadButtonName{"rightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    PadButtonName{"start", SDL_CONTROLLER_BUTTON_START},
    PadButtonName{"select", SDL_CONTROLLER_BUTTON_BACK},
    PadButtonName{"leftStickPress", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    PadButtonName{"rightStickPress", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    PadButtonName{"dpad/up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    PadButtonName{"dpad/down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    PadButtonName{"dpad/left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    PadButtonName{"dpad/right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// The position in this list is the direction code stored in stick-part controls, and it follows
// the order of CompositePart. Reordering it would change what those controls mean.
constexpr std::array<std::string_view, 4> kDirections = {"up", "down", "left", "right"};

// Tries the named keys first, then computes letters, digits and function keys from SDL's
// consecutive scancodes. Names are case-sensitive, so "W" is not found while "w" is.
std::optional<InputControl> KeyboardControl(std::string_view name) {
  if (name == "anyKey") return InputControl{DeviceKind::Keyboard, ControlKind::AnyKey};
  for (const auto& k : kKeyNames) {
    if (k.name != name) continue;
    if (k.alternative != SDL_SCANCODE_UNKNOWN) {
      return InputControl{DeviceKind::Keyboard, ControlKind::KeyPair, k.code, k.alternative};
    }
    return InputControl{DeviceKind::Keyboard, ControlKind::Key, k.code};
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    // For "d" the offset is 3, and SDL_SCANCODE_A + 3 is SDL_SCANCODE_D.
    return InputControl{DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_A + (name[0] - 'a')};
  }
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
    return InputControl{DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_1 + (name[0] - '1')};
  }
  // SDL places 0 after 9, not before 1, so it cannot share the arithmetic above.
  if (name == "0") return InputControl{DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_0};
  // "f12" builds n as 1 and then 12, giving SDL_SCANCODE_F1 + 11. "f0" and "f13" fall out of the
  // range and are not found; SDL's codes after F12 do not go on with F13. A lone "f" has already
  // been returned as a letter.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) {
      return InputControl{DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_F1 + (n - 1)};
    }
  }
  return std::nullopt;
}

std::optional<InputControl> MouseControl(std::string_view name) {
  if (name == "leftButton") return InputControl{DeviceKind::Mouse, ControlKind::MouseButton, SDL_BUTTON_LEFT};
  if (name == "rightButton") return InputControl{DeviceKind::Mouse, ControlKind::MouseButton, SDL_BUTTON_RIGHT};
  if (name == "middleButton") return InputControl{DeviceKind::Mouse, ControlKind::MouseButton, SDL_BUTTON_MIDDLE};
  if (name == "backButton") return InputControl{DeviceKind::Mouse, ControlKind::MouseButton, SDL_BUTTON_X1};
  if (name == "forwardButton") return InputControl{DeviceKind::Mouse, ControlKind::MouseButton, SDL_BUTTON_X2};
  if (name == "position") return InputControl{DeviceKind::Mouse, ControlKind::MousePosition};
  if (name == "delta") return InputControl{DeviceKind::Mouse, ControlKind::MouseDelta};
  if (name == "scroll") return InputControl{DeviceKind::Mouse, ControlKind::MouseScroll};
  return std::nullopt;
}

// Single buttons come first, so "dpad/up" and "leftStickPress" are settled by the table. The bare
// "dpad" is a separate control that covers all four directions. For triggers and sticks the first
// code is the side: 0 for left, 1 for right.
std::optional<InputControl> GamepadControl(std::string_view name) {
  for (const auto& b : kPadButtons) {
    if (b.name == name) return InputControl{DeviceKind::Gamepad, ControlKind::PadButton, b.button};
  }
  if (name == "dpad") return InputControl{DeviceKind::Gamepad, ControlKind::PadDpad};
  if (name == "leftTrigger") return InputControl{DeviceKind::Gamepad, ControlKind::PadTrigger, 0};
  if (name == "rightTrigger") return InputControl{DeviceKind::Gamepad, ControlKind::PadTrigger, 1};
  for (int stick = 0; stick < 2; ++stick) {
    const std::string_view stem = stick == 0 ? "leftStick" : "rightStick";
    // substr shortens itself when the name is shorter than the stem, so short names simply fail
    // the comparison.
    if (name.substr(0, stem.size()) != stem) continue;
    const std::string_view rest = name.substr(stem.size());
    if (rest.empty()) return InputControl{DeviceKind::Gamepad, ControlKind::PadStick, stick};
    for (int d = 0; d < 4; ++d) {
      // "rightStick/left" leaves "/left" as rest: size 5 is 4 + 1, so the result is stick 1,
      // direction 2. Other endings match no direction and end as not found.
      if (rest.size() == kDirections[d].size() + 1 && rest[0] == '/' &&
          rest.substr(1) == kDirections[d]) {
        return InputControl{DeviceKind::Gamepad, ControlKind::PadStickPart, stick, d};
      }
    }
  }
  return std::nullopt;
}

// A joystick has one stick here, so a part such as "stick/down" carries stick 0 and direction 1.
// The hat can be written in two ways.
std::optional<InputControl> JoystickControl(std::string_view name) {
  if (name == "stick") return InputControl{DeviceKind::Joystick, ControlKind::JoystickStick};
  if (name == "{Hatswitch}" || name == "hat") return InputControl{DeviceKind::Joystick, ControlKind::JoystickHat};
  for (int d = 0; d < 4; ++d) {
    // 6 is the length of "stick/"; the size test makes sure nothing follows the direction.
    if (name.size() == 6 + kDirections[d].size() && name.substr(0, 6) == "stick/" && name.substr(6) == kDirections[d]) {
      return InputControl{DeviceKind::Joystick, ControlKind::JoystickStickPart, 0, d};
    }
  }
  return std::nullopt;
}

std::optional<InputControl> TouchControl(std::string_view name) {
  for (std::string_view prefix : {"touch*/", "primaryTouch/", "touch0/"}) {
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view leaf = name.substr(prefix.size());
    if (leaf == "position") return InputControl{DeviceKind::Touchscreen, ControlKind::TouchPosition};
    if (leaf == "press") return InputControl{DeviceKind::Touchscreen, ControlKind::TouchPress};
  }
  return std::nullopt;
}

}  // namespace

// Writes out only on success, replacing what it held, and error only on failure; the caller's
// other string or list is left alone.
bool ResolveControlPath(std::string_view path, std::vector<InputControl>& out, std::string& error) {
  auto fail = [&](std::string_view why) {
    error = std::string(why) + " in binding path \"" + std::string(path) + "\"";
    return false;
  };
  // With "<Gamepad>/leftStick/up" the device is "<Gamepad>" and the control "leftStick/up"; later
  // slashes belong to the control.
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return fail("no control");
  const std::string_view device = path.substr(0, slash);
  const std::string_view control = path.substr(slash + 1);

  // A usage stands for a role instead of one control, so a single path gives several controls on
  // different devices. The binding then takes the strongest of them.
  if (device == "*") {
    if (control == "{Submit}") {
      out.assign({
          {DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_RETURN},
          {DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_KP_ENTER},
          {DeviceKind::Gamepad, ControlKind::PadButton, SDL_CONTROLLER_BUTTON_A}});
      return true;
    }
    if (control == "{Cancel}") {
      out.assign({
          {DeviceKind::Keyboard, ControlKind::Key, SDL_SCANCODE_ESCAPE},
          {DeviceKind::Gamepad, ControlKind::PadButton, SDL_CONTROLLER_BUTTON_B}});
      return true;
    }
    return fail("unknown usage");
  }
  if (device == "<XRController>" || device == "<Pen>") {
    // Any control name is accepted for these two devices and gives a default-constructed control,
    // so data that mentions them still loads instead of failing as an unknown device.
    out.assign({InputControl{}});
    return true;
  }
  std::optional<InputControl> found;
  if (device == "<Keyboard>") {
    found = KeyboardControl(control);
  } else if (device == "<Mouse>") {
    found = MouseControl(control);
  } else if (device == "<Gamepad>") {
    found = GamepadControl(control);
  } else if (device == "<Joystick>") {
    found = JoystickControl(control);
  } else if (device == "<Touchscreen>") {
    found = TouchControl(control);
  } else if (device == "<Pointer>") {
    // A pointer is the mouse or the primary touch, whichever was used last.
    if (control == "position") {
      // Pointer controls are filed under DeviceKind::Mouse; their own control kinds are what sets
      // them apart from plain mouse controls.
      out.assign({{DeviceKind::Mouse, ControlKind::PointerPosition}});
      return true;
    }
    if (control == "press") {
      out.assign({{DeviceKind::Mouse, ControlKind::PointerPress}});
      return true;
    }
    if (control == "delta") {
      out.assign({{DeviceKind::Mouse, ControlKind::PointerDelta}});
      return true;
    }
    return fail("unknown pointer control");
  } else {
    return fail("unknown device");
  }
  // The device was recognised but its lookup found no such name, which gets a different message
  // from an unknown device.
  if (!found) return fail("unknown control");
  out.assign({*found});
  return true;
}

// Same lookup for callers that prefer a returned list; an empty optional means error has been set.
std::optional<std::vector<InputControl>> ResolveControlPath(std::string_view path, std::string& error) {
  std::vector<InputControl> out;
  if (!ResolveControlPath(path, out, error)) return std::nullopt;
  return out;
}

}  // namespace engine::input
