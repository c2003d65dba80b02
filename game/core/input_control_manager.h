#pragma once
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/input/input_device_info.h"
#include "game/core/control_type.h"
#include "game/core/player_input_control.h"
#include "game/ui/ui_manager.h"

namespace game {

/// Owns the game's input actions and the current control type, and swaps the PlayerControl and
/// UI maps by the UI mode every physics step (Permanent stays enabled). One per World, on an
/// object of the persistent scene; needs the World's input service.
class InputControlManager : public engine::Component {
 public:
  /// The manager bound in the current World, or null.
  static InputControlManager* instance();
  /// The input actions of the bound manager, or null.
  static PlayerInputControl* GetInputControls();
  /// The bound manager's control type; Keyboard without one.
  static ControlType GetControlType();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  /// An action started this frame on `device`: a keyboard sets Keyboard, any game controller
  /// sets Controller; the mouse, touch and the touch stick leave the type, and nothing leaves
  /// Joystick.
  void OnActionChange(const engine::input::InputAction& action, engine::input::InputDeviceInfo device);

  /// Whether the UI hub holds the UI mode: UIManager's flag unless replaced.
  std::function<bool()> isUIMode = UIManager::GetIsUIMode;
  /// Keyboard at start; Joystick from the start on Android, and then for good.
  ControlType controlType = ControlType::Keyboard;
  std::unique_ptr<PlayerInputControl> inputControls;

 private:
  int listenerId_ = 0;
};

}  // namespace game
