#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/combat/frame_input.h"
#include "game/combat/player_move_so.h"
#include "game/core/entity_link.h"

namespace engine {
class GameObject;
namespace physics {
class Rigidbody2D;
}
}  // namespace engine

namespace game {

/// Runs, jumps and falls a player character: the component that marks an object as one. The
/// owner's per-frame update (timers and input, ground and slope checks, jump check, gravity
/// scale) reads the Entity's final stats (moveSpeed %, actionSpeed, extraJump, noMove,
/// noGravity); each physics step a horizontal force pulls the speed toward the target. A copy
/// owned by another client is kinematic and left alone: its place comes from its owner. While a
/// skill drives the body (a dash, a push) the mover leaves its speed and gravity to the skill.
class PlayerMoveController : public engine::Component, public PlayerMoveLink {
 public:
  /// Id of the movement record in "Data/PlayerMove", loaded when the component wakes.
  std::string Stats;
  /// The feet: centre of the ground box. Without it the object's own position.
  engine::Handle<engine::GameObject> _groundCheckPoint;
  engine::Vec2 _groundCheckSize{0.49f, 0.03f};
  float _slopeDistance = 0.45f;

  bool IsFacingRight = true;
  bool IsJumping = false;
  bool IsSlopeUp = false;
  bool IsSlopeDown = false;
  /// Positive while grounded or within coyote time (s).
  float LastOnGroundTime = 0;
  /// Positive while a jump press is buffered (s).
  float LastPressedJumpTime = 0;
  /// Jumps left before landing.
  int extraJump = 0;
  /// Re-arm time of the touch stick's jump (s).
  float updateTimerJoystick = 0;
  FrameInput _frameInput;
  /// Game time (s) the body is still left to a skill; counted down each frame.
  float skillDriveTime = 0;

  /// The loaded record; null when it did not load (the component then does nothing).
  const PlayerMoveSO* stats() const { return stats_.get(); }
  /// Uses `record` in place of the one named by `Stats` (tools and tests that tune by hand).
  void SetStats(std::shared_ptr<const PlayerMoveSO> record) { stats_ = std::move(record); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // The owner's per-frame steps, in the order Update runs them.
  /// Counts the timers down, gathers the input and, unless noMove, buffers the jump or cuts it.
  void Times();
  /// The ground box (skipped while rising from a jump): any ground hit refills coyote time.
  void CollisionChecks();
  /// Slope rays left and right at the feet; sets the slope flags, drag and body material.
  void SlopeCheck();
  /// Landing resets, then a jump when one is buffered and allowed.
  void JumpCheck();
  /// The body's gravity scale for this frame, and the fall-speed caps.
  void Gravity();

  /// Buffers a jump press for `jumpInputBufferTime`.
  void OnJumpInput();
  /// Cuts the jump when rising from one.
  void OnJumpUpInput();
  void SetGravityScale(float scale);
  /// Leaves the body's speed and gravity scale to a skill for at least `seconds` of game time:
  /// the run's force, the ground press, jumps and the gravity switching all wait. A dash renews
  /// it every frame with what is left of its clip.
  void LeaveBodyToSkill(float seconds);
  /// Hands the body back at once: a dash cut short ends its hold with it.
  void ReleaseBodyFromSkill() { skillDriveTime = 0; }
  bool SkillDrivesBody() const { return skillDriveTime > 0; }
  /// Faces the object by the sign of `Move.x`; flips IsFacingRight when it differs.
  void CheckDirectionToFace(bool isMovingRight);

 private:
  /// The physics-step run: pulls vx toward the target speed scaled by `lerpAmount`.
  void Move(float lerpAmount);
  void Jump(bool isDash);
  bool Grounded() const { return LastOnGroundTime > 0; }
  bool ActsHere() const;
  /// moveSpeed / 100 x actionSpeed of the Entity; 1 without one.
  float SpeedFactor() const;

  std::shared_ptr<const PlayerMoveSO> stats_;
  bool _isSlopeFacingRight = false;
  bool _isSlope = false;
  float _slopeSideAngle = 0;
  bool _isJumpCut = false;
  bool _isJumpFalling = false;
};

}  // namespace game
