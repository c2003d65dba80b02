#pragma once
#include "engine/core/math.h"
#include "game/combat/aoe_tween.h"

namespace game {

/// Keeps the area at its creator's position + (offset, 0): an aura that follows its caster.
/// An area whose creator is gone stays where it last was until it expires.
class AT_CreatorMove : public AoeTween {
 public:
  engine::Vec2 offset;

  AoeMovement& Move(engine::GameObject& area, AoeMovement& movement) const override;
};

}  // namespace game
