#pragma once
#include <SDL.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_control.h"
#include "engine/input/input_device_info.h"
#include "engine/core/math.h"

namespace engine::input {


/// One button's state: held now, and whether it went down or up during this frame.
struct ButtonState {
  bool down = false;
  bool wentDown = false;
  bool wentUp = false;
  // Edges that arrived since the frame began; they become the next frame's.
  bool pendingDown = false;
  bool pendingUp = false;
};

/// A control's reading this frame.
struct ControlReading {
  Vec2 value;             // buttons and axes in x; sticks, positions and deltas in x and y
  float magnitude = 0;    // how far it is actuated; a position reads 0
  bool wentDown = false;  // a button pressed during this frame (even if released again)
  bool wentUp = false;
  InputDeviceInfo device;
};

/// Our own state of every input device, fed by SDL events (SDL's key state misses events that
/// were pushed rather than typed) or by injection. Screen points are pixels from the
/// bottom-left corner. Sticks read with a radial dead zone of 0.125 to 0.925.
class InputDevices {
 public:
  InputDevices() = default;
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;
  ~InputDevices();

  /// Starts a frame: what arrived since the last call (events and injections: presses,
  /// releases, mouse movement, wheel, typed text) becomes this frame's, and the next frame
  /// collects afresh. Held states change as input arrives.
  void NewFrame();
  /// Folds one SDL event into the state. Opens game controllers as they are added.
  void HandleEvent(const SDL_Event& event);
  /// The window size in pixels, for flipping y and scaling touch points.
  void SetScreenSize(int width, int height);

  ControlReading Read(const InputControl& control) const;

  bool IsKeyHeld(SDL_Scancode key) const;
  bool WasKeyPressedThisFrame(SDL_Scancode key) const;
  bool WasKeyReleasedThisFrame(SDL_Scancode key) const;
  bool WasAnyKeyPressedThisFrame() const { return anyKeyWentDown_; }
  bool IsAnyKeyHeld() const { return keysHeld_ > 0; }
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  Vec2 mouseScroll() const { return mouseScroll_; }
  /// `button` is an SDL button number (SDL_BUTTON_LEFT ...).
  bool IsMouseButtonHeld(int button) const;
  /// UTF-8 text typed during this frame.
  const std::string& textThisFrame() const { return text_; }
  /// Number of connected or injected gamepads.
  int gamepadCount() const { return static_cast<int>(pads_.size()); }

  /// Sets the control named by `path` as a device would: a button is down when value.x is 0.5
  /// or more; a stick, position or delta takes the vector. Gamepad input goes to the first
  /// gamepad, made (as an XInput pad) when none is connected; the on-screen touch stick feeds
  /// "<Joystick>/stick". Gives false and sets `error` for
  /// a path that names no control.
  bool Inject(std::string_view path, Vec2 value, std::string* error = nullptr);
  bool Inject(std::string_view path, float value, std::string* error = nullptr) {
    return Inject(path, Vec2{value, 0}, error);
  }
  /// Closes the SDL game controllers and forgets every gamepad; for shutting SDL down.
  void CloseGamepads();
  /// Adds an injected gamepad; gives its index.
  int AddInjectedGamepad(bool xinput);
  void InjectText(std::string_view text) { pendingText_.append(text); }

  /// While captured (a text field is editing), keyboard controls read through Read, as actions
  /// read them, give nothing, except the pass-through keys; direct key polls are unaffected.
  void SetKeyboardCaptured(bool captured) { keyboardCaptured_ = captured; }
  bool keyboardCaptured() const { return keyboardCaptured_; }
  /// The keys actions still read while captured; Enter, keypad Enter and Escape at start.
  void SetPassThroughKeys(std::vector<SDL_Scancode> keys) { passThrough_ = std::move(keys); }
  const std::vector<SDL_Scancode>& passThroughKeys() const { return passThrough_; }

 private:
  /// A key as actions read it: released while the keyboard is captured and it does not pass.
  const ButtonState& ActionKey(int scancode) const;

  struct Gamepad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;  // null for an injected pad
    bool xinput = true;
    std::array<ButtonState, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    std::array<Vec2, 2> sticks{};  // raw, y up
    std::array<float, 2> triggers{};
  };
  struct Finger {
    SDL_FingerID id = 0;
    Vec2 position;
  };

  static void SetButton(ButtonState& state, bool down);
  void SetKey(int scancode, bool down);
  void ReleaseEverything();
  Gamepad* FindPad(SDL_JoystickID id);
  Gamepad& FirstPad();
  Vec2 FlipY(float x, float y) const { return {x, static_cast<float>(screenHeight_) - y}; }
  ControlReading ReadPad(const InputControl& control, const Gamepad& pad) const;
  static Vec2 Stick(const Gamepad& pad, int stick);

  std::array<ButtonState, SDL_NUM_SCANCODES> keys_{};
  int keysHeld_ = 0;
  bool anyKeyWentDown_ = false;
  bool pendingAnyKeyDown_ = false;
  Vec2 pendingMouseDelta_;
  Vec2 pendingMouseScroll_;
  std::string pendingText_;
  std::array<ButtonState, 8> mouseButtons_{};
  Vec2 mousePosition_;
  Vec2 mouseDelta_;
  Vec2 mouseScroll_;
  std::vector<Gamepad> pads_;
  std::vector<Finger> fingers_;
  ButtonState touchPress_;
  Vec2 touchPosition_;
  Vec2 joystickStick_;  // raw, y up; no dead zone: the touch stick applies its own
  Vec2 joystickHat_;
  DeviceKind lastPointer_ = DeviceKind::Mouse;
  std::string text_;
  bool keyboardCaptured_ = false;
  std::vector<SDL_Scancode> passThrough_{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_ESCAPE};
  // The controls of the path being injected, kept for their storage: a script injects every frame.
  std::vector<InputControl> injected_;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
};

}  // namespace engine::input
