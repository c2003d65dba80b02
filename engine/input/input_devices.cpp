/*
 * Folds SDL events and injected values into one record of keyboard, mouse, gamepad, touch and
 * joystick state, which Read turns into readings for controls. Held states, positions and axes
 * change as soon as input arrives, while presses, releases, deltas and text wait in pending fields
 * until NewFrame publishes them for one frame. Input must therefore arrive before the NewFrame
 * that is to show its edges, and reads come after it. Buttons change through SetButton and keys
 * through SetKey, so an edge is recorded only on a real change. Gamepad sticks are stored raw and
 * get their dead zone when read.
 */
#include "engine/input/input_devices.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::input {

namespace {

// Raw stick lengths up to the lower bound read as zero, and from the upper bound on as full.
constexpr float kStickDeadMin = 0.125f;
constexpr float kStickDeadMax = 0.925f;

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

ControlReading FromButton(const ButtonState& b, DeviceKind kind) {
  ControlReading r;
  r.value.x = b.down ? 1.0f : 0.0f;
  r.magnitude = r.value.x;
  r.wentDown = b.wentDown;
  r.wentUp = b.wentUp;
  r.device.kind = kind;
  return r;
}

float AxisFromSdl(Sint16 value) {
  // SDL axes run from -32768 to 32767, so the lowest value divides to slightly below -1 and the
  // clamp brings it back.
  return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

bool IsXInputType(SDL_GameControllerType type) {
  return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

}  // namespace

InputDevices::~InputDevices() { CloseGamepads(); }

// Injected pads hold no controller, so only opened ones are closed. Clearing the list lets a later
// call, such as the destructor's, find nothing left to close.
void InputDevices::CloseGamepads() {
  for (auto& pad : pads_) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  }
  pads_.clear();
}

void InputDevices::NewFrame() {
  // Moves the pending edges into this frame and clears them in one step. A key pressed and
  // released between two frames ends with wentDown and wentUp both true and down false, so a short
  // tap still registers.
  auto commit = [](ButtonState& b) {
    b.wentDown = std::exchange(b.pendingDown, false);
    b.wentUp = std::exchange(b.pendingUp, false);
  };
  for (auto& k : keys_) commit(k);
  for (auto& b : mouseButtons_) commit(b);
  for (auto& pad : pads_) {
    for (auto& b : pad.buttons) commit(b);
  }
  commit(touchPress_);
  anyKeyWentDown_ = std::exchange(pendingAnyKeyDown_, false);
  mouseDelta_ = std::exchange(pendingMouseDelta_, {});
  mouseScroll_ = std::exchange(pendingMouseScroll_, {});
  text_ = std::exchange(pendingText_, {});
}

void InputDevices::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(width, 1);
  screenHeight_ = std::max(height, 1);
}

void InputDevices::SetButton(ButtonState& state, bool down) {
  // Setting the state that already holds makes no edge, so a repeated press counts once.
  if (state.down == down) return;
  state.down = down;
  (down ? state.pendingDown : state.pendingUp) = true;
}

void InputDevices::SetKey(int scancode, bool down) {
  // Guards the array index; it also drops scancode 0, which ReleaseEverything passes.
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return;
  ButtonState& key = keys_[scancode];
  // SetButton makes the same check, but keysHeld_ needs it too: counting a repeated press would
  // leave the total above zero after the release.
  if (key.down == down) return;
  SetButton(key, down);
  keysHeld_ += down ? 1 : -1;
  if (down) pendingAnyKeyDown_ = true;
}

// Goes through SetKey and SetButton so that the releases show as ordinary wentUp edges after the
// next NewFrame and keysHeld_ returns to zero. Gamepads and touches keep their state.
void InputDevices::ReleaseEverything() {
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k) SetKey(k, false);
  for (auto& b : mouseButtons_) SetButton(b, false);
}

// The pads live in the vector itself, so the pointer holds only until pads_ next grows or shrinks.
InputDevices::Gamepad* InputDevices::FindPad(SDL_JoystickID id) {
  for (auto& pad : pads_) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

// Even an injected release adds a pad when there is none, which raises gamepadCount. The first pad
// may also be a real one, whose own events then write the same state.
InputDevices::Gamepad& InputDevices::FirstPad() {
  if (pads_.empty()) AddInjectedGamepad(true);
  return pads_.front();
}

// The pad keeps id -1 and a null controller. The returned index shifts down if a pad ahead of it
// is removed.
int InputDevices::AddInjectedGamepad(bool xinput) {
  Gamepad pad;
  pad.xinput = xinput;
  pads_.push_back(pad);
  return static_cast<int>(pads_.size()) - 1;
}

void InputDevices::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!e.key.repeat) SetKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      pendingText_.append(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch is read from its own events
      // SDL counts y down from the top: at a height of 720, y 700 becomes 20. The relative motion
      // is negated for the same reason, and is summed because several events can arrive within one
      // frame.
      mousePosition_ = FlipY(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      pendingMouseDelta_ += Vec2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)};
      lastPointer_ = DeviceKind::Mouse;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button < mouseButtons_.size()) {
        SetButton(mouseButtons_[e.button.button], e.type == SDL_MOUSEBUTTONDOWN);
      }
      lastPointer_ = DeviceKind::Mouse;
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      pendingMouseScroll_ += Vec2{e.wheel.preciseX, e.wheel.preciseY};
      break;
    case SDL_CONTROLLERDEVICEADDED: {
      // Here `which` is a device index, while the removal, button and axis events carry the
      // instance id. The pad stores the instance id so that those events can find it.
      SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
      if (!controller) break;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      // SDL counts the opens of a controller, so the extra open of a pad already listed is closed
      // again to balance it.
      if (FindPad(id)) {
        SDL_GameControllerClose(controller);
        break;
      }
      Gamepad pad;
      pad.id = id;
      pad.controller = controller;
      pad.xinput = IsXInputType(SDL_GameControllerGetType(controller));
      pads_.push_back(pad);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = std::find_if(pads_.begin(), pads_.end(),
                                   [&](const Gamepad& p) { return p.id == e.cdevice.which; });
      if (it != pads_.end()) {
        if (it->controller) SDL_GameControllerClose(it->controller);
        pads_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Gamepad* pad = FindPad(e.cbutton.which); pad && e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        SetButton(pad->buttons[e.cbutton.button], e.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Gamepad* pad = FindPad(e.caxis.which)) {
        const float v = AxisFromSdl(e.caxis.value);
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX: pad->sticks[0].x = v; break;
          // SDL stick y grows downward, so both y axes are negated to give y up.
          case SDL_CONTROLLER_AXIS_LEFTY: pad->sticks[0].y = -v; break;
          case SDL_CONTROLLER_AXIS_RIGHTX: pad->sticks[1].x = v; break;
          case SDL_CONTROLLER_AXIS_RIGHTY: pad->sticks[1].y = -v; break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT: pad->triggers[0] = std::max(v, 0.0f); break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: pad->triggers[1] = std::max(v, 0.0f); break;
          default: break;
        }
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch coordinates arrive as fractions of the window and are scaled before the flip: y 0.25
      // at height 720 is 180 from the top, hence 540 from the bottom.
      const Vec2 p = FlipY(e.tfinger.x * screenWidth_, e.tfinger.y * screenHeight_);
      auto it = std::find_if(fingers_.begin(), fingers_.end(),
                             [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
      if (e.type == SDL_FINGERUP) {
        if (it != fingers_.end()) fingers_.erase(it);
      } else if (it == fingers_.end()) {
        fingers_.push_back({e.tfinger.fingerId, p});
      } else {
        it->position = p;
      }
      // The earliest finger still down is the primary touch. When it lifts, the next one takes
      // over without a new press, because touchPress_ is released only with the last finger. After
      // that touchPosition_ keeps its last value.
      if (!fingers_.empty()) touchPosition_ = fingers_.front().position;
      SetButton(touchPress_, !fingers_.empty());
      lastPointer_ = DeviceKind::Touchscreen;
      break;
    }
    case SDL_WINDOWEVENT:
      // Keys released while another window has focus never reach us.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
      break;
    default:
      break;
  }
}

bool InputDevices::IsKeyHeld(SDL_Scancode key) const {
  return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES && keys_[key].down;
}
bool InputDevices::WasKeyPressedThisFrame(SDL_Scancode key) const {
  return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES && keys_[key].wentDown;
}
bool InputDevices::WasKeyReleasedThisFrame(SDL_Scancode key) const {
  return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES && keys_[key].wentUp;
}
bool InputDevices::IsMouseButtonHeld(int button) const {
  return button >= 0 && button < static_cast<int>(mouseButtons_.size()) && mouseButtons_[button].down;
}

// Rescales the length and keeps the direction: a raw (0.525, 0) gives (0.525 - 0.125) / 0.8 = 0.5,
// so the result is (0.5, 0). The early return also keeps a centred stick from dividing by zero.
Vec2 InputDevices::Stick(const Gamepad& pad, int stick) {
  const Vec2 raw = pad.sticks[stick];
  const float length = Length(raw);
  if (length < kStickDeadMin) return {};
  const float scaled = std::min((length - kStickDeadMin) / (kStickDeadMax - kStickDeadMin), 1.0f);
  return raw * (scaled / length);
}

ControlReading InputDevices::ReadPad(const InputControl& c, const Gamepad& pad) const {
  ControlReading r;
  switch (c.kind) {
    case ControlKind::PadButton:
      r = FromButton(pad.buttons[c.index], DeviceKind::Gamepad);
      break;
    case ControlKind::PadTrigger:
      r.value.x = pad.triggers[c.index];
      r.magnitude = r.value.x;
      break;
    case ControlKind::PadStick:
      r.value = Stick(pad, c.index);
      r.magnitude = Length(r.value);
      break;
    case ControlKind::PadStickPart: {
      const Vec2 s = Stick(pad, c.index);
      // The order matches index2: up, down, left, right. A stick at (-0.6, 0) gives 0.6 for left
      // and, through the max, 0 for right rather than -0.6.
      const float parts[4] = {s.y, -s.y, -s.x, s.x};
      r.value.x = std::max(parts[c.index2], 0.0f);
      r.magnitude = r.value.x;
      break;
    }
    case ControlKind::PadDpad: {
      const auto held = [&](SDL_GameControllerButton b) { return pad.buttons[b].down ? 1.0f : 0.0f; };
      // Opposite directions held together cancel to 0.
      r.value = {held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                 held(SDL_CONTROLLER_BUTTON_DPAD_UP) - held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)};
      // A diagonal has the value (1, 1) and a length of about 1.41; only the magnitude is capped,
      // not the value.
      r.magnitude = std::min(Length(r.value), 1.0f);
      break;
    }
    default:
      break;
  }
  // Set after the switch because FromButton replaces the whole reading and knows nothing of
  // xinput.
  r.device = {DeviceKind::Gamepad, pad.xinput};
  return r;
}

const ButtonState& InputDevices::ActionKey(int scancode) const {
  // Static, since a reference to it is returned. keys_ goes on tracking the real key during
  // capture, so a key still held when capture ends reads as held again.
  static const ButtonState kReleased;
  if (keyboardCaptured_ &&
      std::find(passThrough_.begin(), passThrough_.end(), static_cast<SDL_Scancode>(scancode)) == passThrough_.end()) {
    return kReleased;
  }
  return keys_[static_cast<std::size_t>(scancode)];
}

ControlReading InputDevices::Read(const InputControl& c) const {
  ControlReading r;
  switch (c.kind) {
    case ControlKind::Key:
      return FromButton(ActionKey(c.index), DeviceKind::Keyboard);
    case ControlKind::KeyPair: {
      const ButtonState& a = ActionKey(c.index);
      const ButtonState& b = ActionKey(c.index2);
      return FromButton({a.down || b.down, a.wentDown || b.wentDown, a.wentUp || b.wentUp},
                        DeviceKind::Keyboard);
    }
    case ControlKind::AnyKey:
      // Pass-through keys do not count here: a captured keyboard reads as fully released.
      if (keyboardCaptured_) return FromButton({}, DeviceKind::Keyboard);
      return FromButton({keysHeld_ > 0, anyKeyWentDown_, false}, DeviceKind::Keyboard);
    case ControlKind::MouseButton:
      return FromButton(mouseButtons_[c.index], DeviceKind::Mouse);
    case ControlKind::MousePosition:
      r.value = mousePosition_;
      r.device.kind = DeviceKind::Mouse;
      return r;
    case ControlKind::MouseDelta:
      r.value = mouseDelta_;
      r.magnitude = Length(r.value);
      r.device.kind = DeviceKind::Mouse;
      return r;
    case ControlKind::MouseScroll:
      r.value = mouseScroll_;
      r.magnitude = Length(r.value);
      r.device.kind = DeviceKind::Mouse;
      return r;
    case ControlKind::TouchPosition:
      r.value = touchPosition_;
      r.device.kind = DeviceKind::Touchscreen;
      return r;
    case ControlKind::TouchPress:
      return FromButton(touchPress_, DeviceKind::Touchscreen);
    case ControlKind::PointerPosition:
      // Calls itself once at most, since neither position kind forwards further. The reading names
      // the device that was really used.
      return Read({lastPointer_, lastPointer_ == DeviceKind::Mouse ? ControlKind::MousePosition
                                                                   : ControlKind::TouchPosition});
    case ControlKind::PointerPress:
      if (lastPointer_ == DeviceKind::Touchscreen) return FromButton(touchPress_, DeviceKind::Touchscreen);
      return FromButton(mouseButtons_[SDL_BUTTON_LEFT], DeviceKind::Mouse);
    case ControlKind::PointerDelta:
      // Touches record no delta, so this is the mouse's movement whichever pointer was used last.
      return Read({DeviceKind::Mouse, ControlKind::MouseDelta});
    case ControlKind::PadButton:
    case ControlKind::PadTrigger:
    case ControlKind::PadStick:
    case ControlKind::PadStickPart:
    case ControlKind::PadDpad: {
      // "<Gamepad>" means any gamepad: the one pushed furthest wins.
      for (const auto& pad : pads_) {
        const ControlReading p = ReadPad(c, pad);
        // The first pad is taken even at rest, because r has no device yet; without pads the
        // device stays None. On equal magnitudes the earlier pad stays unless the later one was
        // just pressed.
        if (r.device.kind == DeviceKind::None || p.magnitude > r.magnitude || p.wentDown) {
          // Carries over a press seen on an earlier pad, which copying p would otherwise lose.
          const bool edgeDown = r.wentDown || p.wentDown;
          const bool edgeUp = r.wentUp || p.wentUp;
          r = p;
          r.wentDown = edgeDown;
          r.wentUp = edgeUp;
        }
      }
      return r;
    }
    case ControlKind::JoystickStick:
    case ControlKind::JoystickHat:
      r.value = c.kind == ControlKind::JoystickStick ? joystickStick_ : joystickHat_;
      r.magnitude = std::min(Length(r.value), 1.0f);
      r.device.kind = DeviceKind::Joystick;
      return r;
    case ControlKind::JoystickStickPart: {
      const Vec2 s = joystickStick_;
      const float parts[4] = {s.y, -s.y, -s.x, s.x};
      // joystickStick_ is stored as injected, without a limit on its length, so the upper bound is
      // needed here as well.
      r.value.x = std::clamp(parts[c.index2], 0.0f, 1.0f);
      r.magnitude = r.value.x;
      r.device.kind = DeviceKind::Joystick;
      return r;
    }
    case ControlKind::Absent:
      break;
  }
  return r;
}

bool InputDevices::Inject(std::string_view path, Vec2 value, std::string* error) {
  std::string why;
  const bool resolved = ResolveControlPath(path, injected_, why);
  // A path must name exactly one control that can hold a value. `why` is filled by a failed
  // lookup; a path that resolves but cannot be injected gets its own message.
  if (!resolved || injected_.size() != 1 || injected_.front().kind == ControlKind::Absent ||
      injected_.front().kind == ControlKind::AnyKey) {
    if (error) *error = resolved ? "cannot inject \"" + std::string(path) + "\"" : why;
    return false;
  }
  const InputControl c = injected_.front();
  const bool down = value.x >= 0.5f;
  switch (c.kind) {
    case ControlKind::Key: SetKey(c.index, down); break;
    case ControlKind::KeyPair: SetKey(c.index, down); break;
    case ControlKind::MouseButton:
    case ControlKind::PointerPress:
      SetButton(mouseButtons_[c.kind == ControlKind::MouseButton ? c.index : SDL_BUTTON_LEFT], down);
      lastPointer_ = DeviceKind::Mouse;
      break;
    case ControlKind::MousePosition:
    case ControlKind::PointerPosition:
      // The delta is taken before the position is overwritten: moving from (100, 50) to (130, 40)
      // adds (30, -10).
      pendingMouseDelta_ += value - mousePosition_;
      mousePosition_ = value;
      lastPointer_ = DeviceKind::Mouse;
      break;
    case ControlKind::MouseDelta:
    case ControlKind::PointerDelta: pendingMouseDelta_ += value; break;
    case ControlKind::MouseScroll: pendingMouseScroll_ += value; break;
    case ControlKind::TouchPosition:
      touchPosition_ = value;
      lastPointer_ = DeviceKind::Touchscreen;
      break;
    case ControlKind::TouchPress:
      SetButton(touchPress_, down);
      lastPointer_ = DeviceKind::Touchscreen;
      break;
    case ControlKind::PadButton: SetButton(FirstPad().buttons[c.index], down); break;
    case ControlKind::PadTrigger: FirstPad().triggers[c.index] = std::clamp(value.x, 0.0f, 1.0f); break;
    // Stored raw, so reading applies the dead zone: an injected length of 0.1 reads as zero and
    // 0.525 as 0.5.
    case ControlKind::PadStick: FirstPad().sticks[c.index] = value; break;
    case ControlKind::PadStickPart: {
      Vec2& s = FirstPad().sticks[c.index];
      const float v = std::clamp(value.x, 0.0f, 1.0f);
      // Up and down share one axis, as do left and right, so the last write wins: up at 1 followed
      // by down at 0 leaves y at 0.
      if (c.index2 == 0) s.y = v;
      if (c.index2 == 1) s.y = -v;
      if (c.index2 == 2) s.x = -v;
      if (c.index2 == 3) s.x = v;
      break;
    }
    case ControlKind::PadDpad: {
      Gamepad& pad = FirstPad();
      // Sets all four buttons on each call: (-1, 0) presses left and releases the others, and (0,
      // 0) releases them all.
      SetButton(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT], value.x > 0.5f);
      SetButton(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT], value.x < -0.5f);
      SetButton(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP], value.y > 0.5f);
      SetButton(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN], value.y < -0.5f);
      break;
    }
    case ControlKind::JoystickStick: joystickStick_ = value; break;
    case ControlKind::JoystickHat: joystickHat_ = value; break;
    case ControlKind::JoystickStickPart: {
      const float v = std::clamp(value.x, 0.0f, 1.0f);
      if (c.index2 == 0) joystickStick_.y = v;
      if (c.index2 == 1) joystickStick_.y = -v;
      if (c.index2 == 2) joystickStick_.x = -v;
      if (c.index2 == 3) joystickStick_.x = v;
      break;
    }
    case ControlKind::AnyKey:
    case ControlKind::Absent: break;
  }
  return true;
}

}  // namespace engine::input
