/*
 * Moves a walking character by forces and direct velocities on its rigid body, on the client that
 * owns it. Update reads the input, refreshes the ground and jump timers, classifies the slope,
 * starts jumps and picks the gravity; FixedUpdate applies the run from what Update left behind.
 * The two halves meet in shared fields such as _frameInput, LastOnGroundTime and the slope and
 * jump flags. A skill can take the body over for a while, during which the timers still run but
 * slope, jump, gravity and run are left alone.
 */
#include "game/combat/player_move_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/acts_here.h"
#include "game/combat/effect_manager.h"
#include "game/combat/entity.h"
#include "game/combat/player_input.h"
#include "game/core/audio_manager.h"
#include "game/core/input_control_manager.h"
#include "game/core/player_input_control.h"

namespace game {
namespace {

using engine::Vec2;
using engine::physics::ForceMode2D;
using engine::physics::Physics2D;
using engine::physics::Rigidbody2D;

// Null for an object without an Entity; callers then apply no movement or gravity lock and no
// speed bonus.
const EntityStats* FinalStats(const engine::GameObject& object) {
  const auto* entity = object.TryGet<Entity>();
  return entity ? &entity->groupStats.entityStats : nullptr;
}

// Degrees between `normal` and straight up; 0 for a zero-length normal.
float AngleToUp(Vec2 normal) {
  // A normal of (1, 1) has length 1.414, so the cosine is 0.707 and the angle 45. The clamp keeps
  // rounding from passing 1 to acos, which would give NaN.
  const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
  if (length == 0) return 0;
  return std::acos(std::clamp(normal.y / length, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

}  // namespace

void PlayerMoveController::Awake() {
  // Times reads PlayerInput without a null check, so one has to exist before the first frame.
  if (!gameObject().TryGet<PlayerInput>()) gameObject().AddComponent<PlayerInput>();
  if (!stats_ && !Stats.empty()) stats_ = LoadPlayerMoveSO(world(), Stats);
}

void PlayerMoveController::Start() {
  // The owner moves the copy; gravity or the run here would only fight the stream.
  if (!ActsHere())
    if (auto* body = gameObject().TryGet<Rigidbody2D>()) body->SetBodyType(engine::physics::BodyType::Kinematic);
}

bool PlayerMoveController::ActsHere() const { return game::ActsHere(gameObject()); }

float PlayerMoveController::SpeedFactor() const {
  const EntityStats* s = FinalStats(gameObject());
  // A moveSpeed of 120 with an actionSpeed of 1.5 gives 1.8.
  return s ? s->moveSpeed / 100.0f * s->actionSpeed : 1.0f;
}

void PlayerMoveController::Update() {
  if (!stats_ || !ActsHere() || !gameObject().TryGet<Rigidbody2D>()) return;
  // The order matters: the timers drop first, then ground contact refills its timer, so the jump
  // and gravity steps judge this frame's state. The body was checked above, which the later steps
  // rely on.
  Times();
  CollisionChecks();
  if (SkillDrivesBody()) {
    skillDriveTime -= world().time().deltaTime;
    return;
  }
  SlopeCheck();
  JumpCheck();
  Gravity();
}

void PlayerMoveController::Times() {
  const float dt = world().time().deltaTime;
  LastOnGroundTime -= dt;
  LastPressedJumpTime -= dt;
  _frameInput = gameObject().Get<PlayerInput>().Gather();
  const EntityStats* s = FinalStats(gameObject());
  // The input is stored before this return, so a locked character still has a current _frameInput
  // but cannot buffer or cut a jump.
  if (s && s->noMove > 0) return;
  if (_frameInput.JumpDown) OnJumpInput();
  if (_frameInput.JumpUp) OnJumpUpInput();
  if (InputControlManager::GetControlType() == ControlType::Joystick) {
    const PlayerInputControl* actions = InputControlManager::GetInputControls();
    // The touch stick pushed up jumps, at most once per 0.5 s.
    if (actions && actions->action(PlayerAction::Move).ReadVector().y > 0.65f && updateTimerJoystick < 0) {
      updateTimerJoystick = 0.5f;
      OnJumpInput();
    }
  }
}

void PlayerMoveController::CollisionChecks() {
  // Right after take-off the feet box can still overlap the ground; refilling the timer then would
  // make the rising character count as grounded.
  if (IsJumping) return;
  const engine::GameObject* feet = _groundCheckPoint.Get();
  const Vec2 at = (feet ? feet : &gameObject())->Position().xy();
  // Refilled on every contact, so it runs out only coyoteTime after the last one.
  if (Physics2D::OverlapBox(at, _groundCheckSize, 0, stats_->groundLayer)) LastOnGroundTime = stats_->coyoteTime;
}

void PlayerMoveController::SlopeCheck() {
  auto& body = gameObject().Get<Rigidbody2D>();
  const Vec2 p = gameObject().Position().xy();
  // The lower ray meets a slope sooner. If the position lies on a 45 degree incline, the hits are
  // 0.05 and 0.15 away, so a climb once begun is held more easily.
  const Vec2 origin{p.x, p.y + (IsSlopeUp ? 0.05f : 0.15f)};
  // The body turns by its scale, never by rotation, so its right is the world's.
  auto hit = Physics2D::Raycast(origin, {1, 0}, _slopeDistance, stats_->groundLayer);
  // The right side is tested first, so it wins when there is ground on both sides.
  if (hit) {
    _isSlopeFacingRight = true;
    _isSlope = true;
  } else if ((hit = Physics2D::Raycast(origin, {-1, 0}, _slopeDistance, stats_->groundLayer))) {
    _isSlopeFacingRight = false;
    _isSlope = true;
  } else {
    _slopeSideAngle = 0;
    _isSlope = false;
  }
  if (hit) _slopeSideAngle = AngleToUp(hit->normal);
  if (_isSlope && _slopeSideAngle > stats_->slopeMaxAngle) {  // a wall is no slope
    _slopeSideAngle = 0;
    _isSlope = false;
  }

  // Clears the drag of an earlier downhill frame; only the downhill case below sets it again.
  body.SetLinearDrag(0);
  const engine::physics::PhysicsMaterial& material = [&]() -> const engine::physics::PhysicsMaterial& {
    if (!_isSlope) {
      IsSlopeUp = IsSlopeDown = false;
      return stats_->noFriction;
    }
    const float x = _frameInput.Move.x;
    // Standing still on a slope is the one case that takes the friction material.
    if (x == 0) {
      IsSlopeUp = IsSlopeDown = false;
      return stats_->angleFriction;
    }
    // With the slope on the right, x = 1 climbs and x = -1 descends.
    IsSlopeUp = (x > 0) == _isSlopeFacingRight;
    IsSlopeDown = !IsSlopeUp;
    if (IsSlopeDown) body.SetLinearDrag(10);
    return stats_->noFriction;
  }();
  if (auto* cc = gameObject().TryGet<engine::physics::CapsuleCollider2D>()) cc->SetMaterial(material);
}

void PlayerMoveController::JumpCheck() {
  const float vy = gameObject().Get<Rigidbody2D>().velocity().y;
  // The first downward speed ends the rise; ground contact is checked again from the next frame
  // on.
  if (IsJumping && vy < 0) {
    IsJumping = false;
    _isJumpFalling = true;
  }
  if (Grounded() && !IsJumping) {
    _isJumpCut = false;
    _isJumpFalling = false;
    const EntityStats* s = FinalStats(gameObject());
    // The jump from the ground spends one of these too: a stat of 1 gives 2, leaving one for the
    // air.
    extraJump = static_cast<int>(s ? s->extraJump : 0) + 1;
  }
  if (_frameInput.Move.y <= -0.5f) return;  // holding down is for dropping through platforms
  const bool allowed = (Grounded() && !IsJumping) || extraJump >= 1;
  // A press stays valid until its timer runs out, so one made just before landing, with no jumps
  // left, still fires on the ground.
  if (!allowed || LastPressedJumpTime <= 0) return;
  IsJumping = true;
  _isJumpCut = false;
  _isJumpFalling = false;
  --extraJump;
  Jump(false);
}

void PlayerMoveController::Jump(bool) {
  auto& body = gameObject().Get<Rigidbody2D>();
  // Clearing both timers keeps one press from jumping twice and ends the coyote time.
  LastOnGroundTime = 0;
  LastPressedJumpTime = 0;
  const engine::Vec3 at = gameObject().Position();
  EffectManager::CreateEffect({at.x, at.y + 0.5f, at.z}, stats_->jumpEffect);
  if (AudioManager* audio = AudioManager::instance(); audio && !stats_->jumpAudioClip.empty())
    if (auto clip = audio->FindSEAduio(stats_->jumpAudioClip)) audio->CreateAudio(at, clip);
  // A falling speed is added to the force: at -3 with a jumpForce of 12 the impulse is 15, which
  // leaves a body of mass 1 rising at 12.
  Vec2 v = body.velocity();
  // A jump always starts from zero vertical speed.
  const float force = stats_->jumpForce + (v.y < 0 ? -v.y : 0);
  const float cap = stats_->runMaxSpeed * SpeedFactor();
  // Take-off trims sideways speed only if it is still above the cap afterwards. With a cap of 10,
  // 16 becomes 12, but 13 stays because 9.75 is within it.
  if (std::abs(0.75f * v.x) > cap) {
    v.x *= 0.75f;
    body.SetVelocity(v);
  }
  body.AddForce({0, force}, ForceMode2D::Impulse);
}

void PlayerMoveController::Gravity() {
  auto& body = gameObject().Get<Rigidbody2D>();
  const float g = stats_->gravityScale;
  const EntityStats* s = FinalStats(gameObject());
  Vec2 v = body.velocity();
  auto capFall = [&](float maxSpeed) {
    if (v.y < -maxSpeed) body.SetVelocity({v.x, -maxSpeed});
  };
  // The first match wins. The gravity lock beats everything, and a slope comes before the falling
  // cases so that walking downhill is not treated as a fall.
  if (s && s->noGravity > 0) {
    SetGravityScale(0);
  } else if (_isSlope) {
    SetGravityScale(g);
  } else if (v.y < 0 && _frameInput.Move.y < 0) {
    SetGravityScale(g * stats_->fastFallGravityMult);
    capFall(stats_->maxFastFallSpeed);
  } else if (_isJumpCut) {
    // Tested before the hang case, so a jump released early gets no float at its top.
    SetGravityScale(g * stats_->jumpCutGravityMult);
    capFall(stats_->maxFallSpeed);
  } else if ((IsJumping || _isJumpFalling) && std::abs(v.y) < stats_->jumpHangTimeThreshold) {
    SetGravityScale(g * stats_->jumpHangGravityMult);
  } else if (v.y < 0) {
    SetGravityScale(g * stats_->fallGravityMult);
    capFall(stats_->maxFallSpeed);
  } else {
    SetGravityScale(g);
  }
}

void PlayerMoveController::FixedUpdate() {
  // Only the owner runs: a copy braked and pressed here would drift from its owner's stream.
  if (!stats_ || !ActsHere()) return;
  auto* body = gameObject().TryGet<Rigidbody2D>();
  if (!body || SkillDrivesBody()) return;
  const EntityStats* s = FinalStats(gameObject());
  if (s && s->noMove > 0) {
    Vec2 v = body->velocity();
    // The brake compounds per step: 10, 9, 8.1. Move(0) then aims at the braked speed instead of
    // the input.
    body->SetVelocity({0.9f * v.x, v.y});
    Move(0);
  } else {
    Move(1);
    updateTimerJoystick -= world().time().fixedDeltaTime;
  }
}

void PlayerMoveController::Move(float lerpAmount) {
  auto& body = gameObject().Get<Rigidbody2D>();
  const PlayerMoveSO& so = *stats_;
  const float f = SpeedFactor();
  const Vec2 v = body.velocity();
  // At speed 4 with a top speed of 10 and input 1, a lerp of 1 gives 10 and a lerp of 0 gives 4.
  float target = v.x + std::clamp(lerpAmount, 0.0f, 1.0f) * (f * so.runMaxSpeed * _frameInput.Move.x - v.x);
  const bool accelerating = std::abs(target) > 0.01f;
  float rate = Grounded() ? (accelerating ? so.runAccelAmount : so.runDeccelAmount)
                          : (accelerating ? so.runAccelAmount * so.accelInAir : so.runDeccelAmount * so.deccelInAir);
  if ((IsJumping || _isJumpFalling) && std::abs(v.y) < so.jumpHangTimeThreshold) {
    rate *= so.jumpHangAccelerationMult;
    target *= so.jumpHangMaxSpeedMult;
  }
  const bool sameSign = (v.x >= 0) == (target >= 0);
  // In the air, a speed above the target in the same direction is kept, not braked.
  if (so.doConserveMomentum && std::abs(v.x) > std::abs(target) && sameSign && std::abs(target) > 0.01f &&
      LastOnGroundTime < 0)
    rate = 0;

  if (!IsJumping && !_isJumpFalling) {
    const Vec2 p = gameObject().Position().xy();
    // Starting 0.2 up with length 1, the ray finds ground down to 0.8 below the position.
    if (auto ground = Physics2D::Raycast({p.x, p.y + 0.2f}, {0, -1}, 1, so.groundLayer)) {
      // Pressed onto the ground so that running over a crest or down a slope does not launch.
      const float h = IsSlopeUp ? 1.0f : f <= 1 ? f : f * f;
      // The press grows with speed: factor 0.5 gives 0.5 and factor 2 gives 4, while a climb
      // always uses 1.
      body.AddForce({0, -h}, ForceMode2D::Impulse);
      if (_isSlope && AngleToUp(ground->normal) == 0 && IsSlopeDown) {
        body.Teleport({p.x, p.y + 0.01f});
      } else if (IsSlopeUp && !IsSlopeDown) {
        // Slopes set the velocity directly and return, so the run force below is not added on top.
        // A target of 8 at factor 1 climbs at 12.
        body.SetVelocity({target * (f >= 0.4f ? 1.5f : 2.5f), 0.33f});
        return;
      } else if (IsSlopeDown && !IsSlopeUp) {
        body.SetVelocity({target * (f >= 0.4f ? 0.5f : 0.25f), body.velocity().y});
        return;
      }
    }
  }
  // The force shrinks as the gap closes: a rate of 5 with target 10 and speed 4 gives 30.
  body.AddForce({rate * (target - v.x), 0});
}

// Without stats the timer is 0, which JumpCheck takes as no press.
void PlayerMoveController::OnJumpInput() { LastPressedJumpTime = stats_ ? stats_->jumpInputBufferTime : 0; }

void PlayerMoveController::OnJumpUpInput() {
  auto* body = gameObject().TryGet<Rigidbody2D>();
  // Only a rising jump can be cut; a release while falling changes nothing.
  if (IsJumping && body && body->velocity().y > 0) _isJumpCut = true;
}

// Overlapping requests keep the longer time: 0.5 left and a new 0.2 stay at 0.5.
void PlayerMoveController::LeaveBodyToSkill(float seconds) { skillDriveTime = std::max(skillDriveTime, seconds); }

void PlayerMoveController::SetGravityScale(float scale) {
  if (auto* body = gameObject().TryGet<Rigidbody2D>()) body->SetGravityScale(scale);
}

void PlayerMoveController::CheckDirectionToFace(bool isMovingRight) {
  auto& scale = gameObject().transform().localScale;
  // The scale follows the input, not the argument, and no input keeps the current facing.
  if (_frameInput.Move.x < 0) scale.x = -1;
  if (_frameInput.Move.x > 0) scale.x = 1;
  if (_frameInput.Move.x != 0 && isMovingRight != IsFacingRight) IsFacingRight = !IsFacingRight;
}

}  // namespace game
