#pragma once
#include "game/combat/aoe_tween.h"

namespace game {

/// Leaves the area where it was spawned.
class AT_NoneMove : public AoeTween {
 public:
  AoeMovement& Move(engine::GameObject&, AoeMovement& movement) const override { return movement; }
};

}  // namespace game
