#pragma once
#include "engine/core/component.h"
#include "game/combat/frame_input.h"

namespace game {

/// The local player's input as the movement reads it. The actions ("Move", "Jump" and the four
/// skills of the PlayerControl map) are looked up through InputControlManager at each call, so
/// nothing here outlives the manager that owns them.
class PlayerInput : public engine::Component {
 public:
  /// This frame's input: "Move" x snapped to -1, 0 or 1 (past ±0.01 under the touch stick,
  /// ±0.15 otherwise) and forced to 0 unless -0.9 < y < 0.95; y as read. All false and zero
  /// without an input manager.
  FrameInput Gather() const;
};

}  // namespace game
