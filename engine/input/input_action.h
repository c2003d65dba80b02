#pragma once
#include <string>
#include <vector>

#include "engine/input/input_binding.h"
#include "engine/input/input_devices.h"

namespace engine::input {

/// Button: pressed and released with a press point of 0.5. Value: a continuous value that
/// reads the controls' current state at once when enabled. PassThrough: reports every change.
enum class ActionType { Button, Value, PassThrough };

/// One action of a map. Polled: the input system samples it once per frame, after the
/// frame's events, and the readings hold for the rest of the frame.
class InputAction {
 public:
  InputAction(std::string name, ActionType type) : name_(std::move(name)), type_(type) {}

  const std::string& name() const { return name_; }
  ActionType type() const { return type_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }
  void AddBinding(InputBinding binding) { bindings_.push_back(std::move(binding)); }

  bool enabled() const { return enabled_; }
  /// Held: actuated at or past the press point. False while disabled.
  bool IsPressed() const { return enabled_ && held_; }
  /// Became held during this frame (a press and release within one frame counts too).
  bool WasPressedThisFrame() const { return enabled_ && pressedThisFrame_; }
  bool WasReleasedThisFrame() const { return enabled_ && releasedThisFrame_; }
  /// The value: x for buttons and axes, x and y for 2D vectors. Zero while disabled.
  Vec2 ReadVector() const { return enabled_ ? value_ : Vec2{}; }
  float ReadFloat() const { return enabled_ ? value_.x : 0.0f; }
  /// The device behind the current value or the last press.
  InputDeviceInfo activeDevice() const { return device_; }

  /// Whether the action started this frame (a press; a value leaving zero); the asset sends
  /// the start notice from this.
  bool startedThisFrame() const { return enabled_ && startedThisFrame_; }

  /// Samples the bindings (all of them, or those in `mask` when it is not empty).
  void Update(const InputDevices& devices, const std::string& mask);
  void Enable();
  void Disable();

 private:
  struct Sample {
    Vec2 value;
    float magnitude = 0;
    bool wentDown = false;
    bool wentUp = false;
    InputDeviceInfo device;
  };
  static Sample Read(const InputBinding& binding, const InputDevices& devices);

  std::string name_;
  ActionType type_;
  std::vector<InputBinding> bindings_;
  bool enabled_ = false;
  bool suppressed_ = false;  // a button held at enable counts once it has been let go
  Sample raw_;
  bool held_ = false;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
  bool startedThisFrame_ = false;
  Vec2 value_;
  float magnitude_ = 0;
  InputDeviceInfo device_;
};

}  // namespace engine::input
