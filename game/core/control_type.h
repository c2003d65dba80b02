#pragma once

namespace game {

/// The kind of device the player uses; the touch joystick is `Joystick`.
enum class ControlType { Keyboard = 0, Controller = 1, Joystick = 2 };

}  // namespace game
