/*
 * Applies the impulse first, then tells a player's mover to stand back; a target without a
 * Rigidbody2D gets neither step.
 */
#include "game/combat/push_body.h"

#include "engine/physics/rigidbody_2d.h"
#include "game/combat/player_move_controller.h"

namespace game {

void PushBody(engine::GameObject& target, engine::Vec2 impulse) {
  auto* body = target.TryGet<engine::physics::Rigidbody2D>();
  if (!body) return;
  body->AddForce(impulse, engine::physics::ForceMode2D::Impulse);
  if (auto* move = target.TryGet<PlayerMoveController>()) move->LeaveBodyToSkill(kPushedPlayerSeconds);
}

}  // namespace game
