/*
 * Copies the movement controller's state into animator parameters each frame. Awake finds the
 * animator and the controller, and Update reads the input, ground timer and facing that the
 * controller maintains, so it does nothing until both exist.
 */
#include "game/combat/player_animation.h"

#include "engine/anim/sprite_animator.h"
#include "engine/core/game_object.h"
#include "game/combat/acts_here.h"
#include "game/combat/entity.h"
#include "game/combat/player_move_controller.h"

namespace game {

void PlayerAnimation::Awake() {
  if (auto* animator = gameObject().GetComponentInChildren<engine::anim::SpriteAnimator>(true))
    anim = animator->HandleAs<engine::anim::SpriteAnimator>();
  if (!playerController.Get())
    if (auto* move = gameObject().TryGet<PlayerMoveController>()) playerController = move->HandleAs<PlayerMoveController>();
}

void PlayerAnimation::Update() {
  engine::anim::SpriteAnimator* animator = anim.Get();
  const PlayerMoveController* move = playerController.Get();
  if (!animator || !move || !ActsHere(gameObject())) return;
  const float moveX = move->_frameInput.Move.x;
  // The sign of the x scale is the facing. A moveX of 0 matches neither side below, so standing
  // still also gives -1.
  const float facing = gameObject().transform().localScale.x;
  animator->SetBool("Is Move", moveX <= -1 || moveX >= 1);
  // The ground timer stays at 0 or above through the coyote time, so stepping off a ledge does not
  // show the jump at once.
  animator->SetBool("Is Jump", move->LastOnGroundTime < 0);
  // -1 while running backwards relative to the way the character faces.
  animator->SetFloat("Move Dir", (facing > 0 && moveX > 0) || (facing < 0 && moveX < 0) ? 1.0f : -1.0f);
  if (const auto* entity = gameObject().TryGet<Entity>())
    animator->SetFloat("Action Speed", entity->groupStats.entityStats.actionSpeed);
}

}  // namespace game
