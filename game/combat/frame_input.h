#pragma once
#include "engine/core/math.h"

namespace game {

/// The local player's input of one frame, as `PlayerInput::Gather` reads it.
struct FrameInput {
  /// x snapped to -1, 0 or 1; y as read from "Move".
  engine::Vec2 Move;
  bool JumpDown = false;  ///< "Jump" pressed this frame
  bool JumpUp = false;    ///< "Jump" released this frame
  bool JumpHeld = false;
  bool DashDown = false;  ///< no action feeds it: always false
  bool SkillPrimary = false;
  bool SkillSecondary = false;
  bool SkillUtility = false;
  bool SkillSpecial = false;
};

}  // namespace game
