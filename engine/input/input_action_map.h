#pragma once
#include <string>
#include <vector>

#include "engine/input/input_action.h"

namespace engine::input {

/// A named group of actions enabled and disabled together. A disabled map's actions read
/// nothing: not held, not pressed, value zero.
class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool enabled() const { return enabled_; }
  /// Enabling an enabled map (or disabling a disabled one) changes nothing.
  void Enable();
  void Disable();

  /// Adds an action; its name must be new in this map.
  InputAction& AddAction(std::string name, ActionType type);
  /// The action of that name, or null.
  InputAction* FindAction(std::string_view name);
  const InputAction* FindAction(std::string_view name) const;
  std::vector<InputAction>& actions() { return actions_; }
  const std::vector<InputAction>& actions() const { return actions_; }

 private:
  std::string name_;
  bool enabled_ = false;
  std::vector<InputAction> actions_;
};

}  // namespace engine::input
