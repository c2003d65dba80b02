/*
 * Connects the input actions to the World and tracks which kind of device the player is using.
 * Awake binds the manager and finds the actions, OnEnable starts listening and enables them, and
 * FixedUpdate then picks the map that matches the UI mode. Device changes arrive through the
 * listener and alter the control type unless it is Joystick.
 */
#include "game/core/input_control_manager.h"

#include <SDL.h>

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "game/core/manager_instances.h"

namespace game {

using engine::input::DeviceKind;

InputControlManager* InputControlManager::instance() { return BoundInstance<InputControlManager>(); }

PlayerInputControl* InputControlManager::GetInputControls() {
  auto* m = instance();
  return m ? m->inputControls.get() : nullptr;
}

ControlType InputControlManager::GetControlType() {
  auto* m = instance();
  return m ? m->controlType : ControlType::Keyboard;
}

void InputControlManager::Awake() {
  ManagerInstances::Of(world()).Bind(*this);
  if (auto* input = world().FindService<engine::input::InputService>()) {
    // An asset the service already holds is reused before one is loaded. If neither works,
    // inputControls stays null and the later steps do nothing with it.
    engine::input::InputActionAsset* asset = input->FindActions("PlayerInputControl");
    if (!asset) asset = input->LoadActions(PlayerInputControl::kAssetPath);
    if (asset) inputControls = std::make_unique<PlayerInputControl>(*asset);
  } else {
    engine::LogError("[Input] no input service: the game reads no input");
  }
  const std::string_view platform = SDL_GetPlatform();
  engine::LogInfo("当前设备: {}", platform);
  if (platform == "Android") controlType = ControlType::Joystick;
}

void InputControlManager::OnEnable() {
  if (!inputControls) return;
  // The listener survives OnDisable, so the id check prevents a second one after re-enabling. It
  // captures a handle instead of `this`, so a call after the manager is gone resolves to null.
  if (listenerId_ == 0) {
    auto self = HandleAs<InputControlManager>();
    listenerId_ = inputControls->asset->AddStartedListener(
        [self](const engine::input::InputAction& action, engine::input::InputDeviceInfo device) {
          if (auto* m = self.Get()) m->OnActionChange(action, device);
        });
  }
  inputControls->Enable();
}

void InputControlManager::OnDisable() {
  if (inputControls) inputControls->Disable();
}

void InputControlManager::OnDestroy() {
  if (inputControls && listenerId_ != 0) inputControls->asset->RemoveStartedListener(listenerId_);
  if (auto* registry = world().FindService<ManagerInstances>()) registry->Unbind(*this);
}

void InputControlManager::FixedUpdate() {
  if (!inputControls) return;
  // Calling an empty std::function throws, so a cleared isUIMode counts as not being in UI mode.
  const bool ui = isUIMode && isUIMode();
  if (ui) {
    inputControls->PlayerControl().Disable();
    inputControls->UI().Enable();
  } else {
    inputControls->PlayerControl().Enable();
    inputControls->UI().Disable();
  }
}

void InputControlManager::OnActionChange(const engine::input::InputAction&, engine::input::InputDeviceInfo device) {
  if (controlType == ControlType::Joystick) return;
  // Every recognised game controller counts, not only the XInput family: a pad of another
  // family would otherwise leave aiming on the mouse.
  if (device.kind == DeviceKind::Keyboard) controlType = ControlType::Keyboard;
  else if (device.kind == DeviceKind::Gamepad) controlType = ControlType::Controller;
}

}  // namespace game
