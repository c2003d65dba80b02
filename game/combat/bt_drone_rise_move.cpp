#include "game/combat/bt_drone_rise_move.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace game {

BulletMovement& BT_DroneRiseMove::Move(engine::GameObject& bullet, BulletMovement& movement) const {
  movement.elapsedTime += StepTime();
  if (movement.elapsedTime > endTime) return movement;
  // The side only: a scale of direction.x itself would squash or hide the sprite.
  bullet.transform().localScale = {movement.direction.x < 0 ? -1.0f : 1.0f, 1, 1};
  const float radians = bullet.Rotation() * kDegToRad;
  const float step = movement.curSpeed * StepTime();
  engine::Vec3 p = bullet.Position();
  p.x -= std::sin(radians) * step;
  p.y += std::cos(radians) * step;
  bullet.SetPosition(p);
  return movement;
}

}  // namespace game
