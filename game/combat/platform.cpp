/*
 * Lets the local player fall through a one-way platform. Each physics step of contact leads from
 * the collision callback to the input check and, if down is held far enough, to a timed request on
 * the player's body. fallTimer spaces these requests out.
 */
#include "game/combat/platform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/player_move_controller.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/player_input_control.h"

namespace game {

void Platform::Start() {
  if (auto* collider = gameObject().TryGet<engine::physics::Collider2D>())
    platformCollider = collider->HandleAs<engine::physics::Collider2D>();
}

void Platform::OnCollisionStay2D(const engine::physics::Collision2D& collision) {
  const auto* body = collision.rigidbody.Get();
  if (!body) return;
  const engine::GameObject& other = body->gameObject();
  // Other bodies, and player characters controlled elsewhere, neither start a drop nor run the
  // timer down.
  if (!other.TryGet<PlayerMoveController>() || !ActsHere(other)) return;
  FallCheck();
  // Comes after the check, so the step that starts a drop already counts: with 0.02 s steps the
  // timer goes from 0.1 to 0.08.
  if (fallTimer > 0) fallTimer -= world().time().fixedDeltaTime;
}

void Platform::FallCheck() {
  if (fallTimer > 0) return;
  const PlayerInputControl* actions = InputControlManager::GetInputControls();
  if (!actions) return;
  const float y = actions->action(PlayerAction::Move).ReadVector().y;
  // A y of -0.6 drops on the keyboard but not on a stick.
  const float threshold = InputControlManager::GetControlType() == ControlType::Keyboard ? -0.45f : -0.75f;
  if (y >= threshold) return;
  fallTimer = 0.1f;
  StartFall();
}

void Platform::StartFall() {
  engine::GameObject* mine = NetworkManager::GetMinePlayer();
  if (auto* body = mine ? mine->TryGet<engine::physics::Rigidbody2D>() : nullptr) body->DropThroughPlatforms(kDropSeconds);
}

}  // namespace game
