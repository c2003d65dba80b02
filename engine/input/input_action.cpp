/*
 * Turns the state of an action's bound controls into one sample per frame, and that sample into
 * held, pressed, released and started flags. Update reads the bindings through Read and stores the
 * strongest sample in raw_, even while the action is disabled, because Enable looks at raw_ to
 * learn whether a button is already down. From there suppressed_ links Enable to later updates: it
 * hides such a button until it has been let go.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

namespace {
constexpr float kPressPoint = 0.5f;
}

bool InputBinding::InGroup(const std::string& group) const {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

InputAction::Sample InputAction::Read(const InputBinding& binding, const InputDevices& devices) {
  Sample s;
  // While no device is known, a reading is taken whatever its magnitude; after that only a
  // strictly stronger one replaces it, so a tie keeps the earlier control.
  auto take = [&s](const ControlReading& r) {
    s.wentDown = s.wentDown || r.wentDown;
    s.wentUp = s.wentUp || r.wentUp;
    if (s.device.kind == DeviceKind::None || r.magnitude > s.magnitude) {
      s.value = r.value;
      s.magnitude = r.magnitude;
      s.device = r.device;
    }
  };
  if (!binding.IsComposite()) {
    for (const auto& c : binding.controls) take(devices.Read(c));
    return s;
  }
  float part[4] = {};
  for (int p = 0; p < 4; ++p) {
    for (const auto& c : binding.parts[p]) {
      const ControlReading r = devices.Read(c);
      s.wentDown = s.wentDown || r.wentDown;
      s.wentUp = s.wentUp || r.wentUp;
      if (r.magnitude > part[p]) {
        part[p] = r.magnitude;
        s.device = r.device;
      }
    }
  }
  // Up and right both at 1 give (1, 1), length about 1.414, and so a value of about (0.707,
  // 0.707). Opposite parts of equal strength leave value and magnitude at zero, while the edges
  // and the device are still reported.
  const Vec2 v{part[3] - part[2], part[0] - part[1]};
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length > 1e-6f) {
    s.value = v * (1.0f / length);
    s.magnitude = 1.0f;
  }
  return s;
}

void InputAction::Update(const InputDevices& devices, const std::string& mask) {
  Sample best;
  bool wentDown = false;
  bool wentUp = false;
  for (const auto& binding : bindings_) {
    if (!mask.empty() && !binding.InGroup(mask)) continue;
    const Sample s = Read(binding, devices);
    wentDown = wentDown || s.wentDown;
    wentUp = wentUp || s.wentUp;
    if (best.device.kind == DeviceKind::None || s.magnitude > best.magnitude) best = s;
  }
  best.wentDown = wentDown;
  best.wentUp = wentUp;
  raw_ = best;

  pressedThisFrame_ = releasedThisFrame_ = startedThisFrame_ = false;
  if (!enabled_) return;

  const bool actuated = raw_.magnitude >= kPressPoint;
  // Must run before held_ is computed: the release ends the suppression, so the next press counts.
  if (suppressed_ && !actuated) suppressed_ = false;
  const bool wasHeld = held_;
  held_ = actuated && !suppressed_;
  // A press and release between two samples still counts as one press.
  const bool tap = !wasHeld && !held_ && !suppressed_ && raw_.wentDown && raw_.wentUp;
  pressedThisFrame_ = (held_ && !wasHeld) || tap;
  releasedThisFrame_ = (!held_ && wasHeld) || tap;

  const float previousMagnitude = magnitude_;
  if (type_ == ActionType::Button) {
    value_ = suppressed_ ? Vec2{} : raw_.value;
    magnitude_ = suppressed_ ? 0.0f : raw_.magnitude;
    startedThisFrame_ = pressedThisFrame_;
  } else {
    value_ = raw_.value;
    magnitude_ = raw_.magnitude;
    // A value starts on leaving zero, so 0 to 0.2 starts it although held_ needs 0.5.
    startedThisFrame_ = previousMagnitude <= 0 && magnitude_ > 0;
  }
  if (startedThisFrame_ || magnitude_ > 0) device_ = raw_.device;
}

void InputAction::Enable() {
  if (enabled_) return;
  enabled_ = true;
  held_ = pressedThisFrame_ = releasedThisFrame_ = startedThisFrame_ = false;
  if (type_ == ActionType::Button) {
    suppressed_ = raw_.magnitude >= kPressPoint;
    value_ = {};
    magnitude_ = 0;
  } else {
    // Value actions show their controls' state at once.
    suppressed_ = false;
    value_ = raw_.value;
    magnitude_ = raw_.magnitude;
    held_ = magnitude_ >= kPressPoint;
  }
}

void InputAction::Disable() {
  enabled_ = false;
  held_ = pressedThisFrame_ = releasedThisFrame_ = startedThisFrame_ = false;
  value_ = {};
  magnitude_ = 0;
}

}  // namespace engine::input
