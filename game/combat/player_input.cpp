/*
 * Samples the input actions into one plain record per call, which the movement controller takes
 * once per frame and then reads in its other steps.
 */
#include "game/combat/player_input.h"

#include "game/core/input_control_manager.h"
#include "game/core/player_input_control.h"

namespace game {

FrameInput PlayerInput::Gather() const {
  FrameInput input;
  PlayerInputControl* actions = InputControlManager::GetInputControls();
  if (!actions) return input;
  const engine::Vec2 m = actions->action(PlayerAction::Move).ReadVector();
  const float bound = InputControlManager::GetControlType() == ControlType::Joystick ? 0.01f : 0.15f;
  // An x of 0.1 runs at full speed on the joystick but counts as 0 on other devices.
  float x = m.x > bound ? 1.0f : m.x < -bound ? -1.0f : 0.0f;
  // Mostly up or down is a drop or a jump, not a run.
  if (!(m.y > -0.9f && m.y < 0.95f)) x = 0;
  // y stays unsnapped because its readers compare it with their own thresholds.
  input.Move = {x, m.y};
  const auto& jump = actions->action(PlayerAction::Jump);
  // Down and up are true only in the frame of the change, so a frame without a call misses them.
  input.JumpDown = jump.WasPressedThisFrame();
  input.JumpUp = jump.WasReleasedThisFrame();
  input.JumpHeld = jump.IsPressed();
  input.SkillPrimary = actions->action(PlayerAction::SkillPrimary).WasPressedThisFrame();
  input.SkillSecondary = actions->action(PlayerAction::SkillSecondary).WasPressedThisFrame();
  input.SkillUtility = actions->action(PlayerAction::SkillUtility).WasPressedThisFrame();
  input.SkillSpecial = actions->action(PlayerAction::SkillSpecial).WasPressedThisFrame();
  return input;
}

}  // namespace game
