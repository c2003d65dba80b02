/*
 * Keeps a named list of actions and passes the map's enabled state on to them.
 */
#include "engine/input/input_action_map.h"

#include <cassert>

namespace engine::input {

void InputActionMap::Enable() {
  // Without this test a repeated call would reach InputAction::Disable, or on a later change
  // Enable, for actions whose state should stand.
  if (enabled_) return;
  enabled_ = true;
  for (auto& a : actions_) a.Enable();
}

void InputActionMap::Disable() {
  if (!enabled_) return;
  enabled_ = false;
  for (auto& a : actions_) a.Disable();
}

InputAction& InputActionMap::AddAction(std::string name, ActionType type) {
  assert(!FindAction(name) && "action names are unique within a map");
  actions_.emplace_back(std::move(name), type);
  // A late action follows the map's state; without this it would stay disabled until the map was
  // switched off and on.
  if (enabled_) actions_.back().Enable();
  return actions_.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) {
  for (auto& a : actions_) {
    if (a.name() == name) return &a;
  }
  return nullptr;
}

const InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (const auto& a : actions_) {
    if (a.name() == name) return &a;
  }
  return nullptr;
}

}  // namespace engine::input
