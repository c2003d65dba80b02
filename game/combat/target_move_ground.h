#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/bt/shared_variable.h"
#include "engine/bt/task.h"
#include "engine/core/math.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/enemy_path.h"

namespace engine::physics {
class Rigidbody2D;
}

namespace game {

struct PlayerMoveSO;

/// Walks an enemy to its target along a grid path: horizontal forces, slopes, jumps toward a
/// target above and drops through one-way platforms toward one below. Always running; needs a
/// Rigidbody2D, a BoxCollider2D and a PathRequester on the tree's object, whose position is the
/// enemy's feet.
class TargetMoveGround : public engine::bt::ActionTask {
 public:
  /// The ground box, centred kGroundBoxRise above the feet.
  static constexpr engine::Vec2 kGroundBox{0.49f, 0.2f};
  static constexpr float kGroundBoxRise = 0.1f;
  /// The probe ray starts this far above the feet and goes 1 down; the ground check and the
  /// move both read it.
  static constexpr float kProbeRise = 0.2f;
  static constexpr float kGravityScale = 6;
  static constexpr float kJumpGap = 1.5f;
  static constexpr float kFallGap = 1.0f;
  /// How long a drop passes through platforms (s).
  static constexpr float kDropSeconds = 0.2f;
  /// A surface steeper than this is a wall, not a slope (degrees).
  static constexpr float kWallAngle = 75;

  /// The id of the walker's "Data/PlayerMove" record.
  std::string Stats;
  engine::bt::Shared<engine::physics::LayerMask> groundLayer;
  engine::physics::PhysicsMaterial noFriction{0, 0};
  engine::physics::PhysicsMaterial angleFriction{1, 0};
  engine::bt::Shared<engine::Handle<engine::GameObject>> target;
  float slopeDistance = 0.45f;
  bool isJump = true;
  bool isEscapeTarget = false;
  engine::Vec2 pathPointOffest{0, 0.5f};
  engine::bt::Shared<float> lastOnGroundTime;
  engine::bt::Shared<float> nextWaypointDistance{1.0f};

  float moveInput = 0;
  float slopeAmendTimer = 0;
  bool _isSlopeUp = false;
  bool _isSlopeDown = false;
  bool _isSlopeFacingRight = false;
  bool _isSlope = false;
  float _slopeSideAngle = 0;
  float jumpTimer = 0;
  float fallTimer = 0;
  bool hasEnd = false;

  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  const EnemyPath& path() const { return path_; }
  const PlayerMoveSO* stats() const { return stats_.get(); }

 private:
  /// `speedFactor`: final moveSpeed / 100 × actionSpeed.
  void Jump(engine::physics::Rigidbody2D& body, float strength, float speedFactor);
  void SlopeCheck(engine::physics::Rigidbody2D& body);
  /// Whether nothing on `ground` lies within reach of the two side rays from `origin`.
  bool SideClear(engine::Vec2 origin, engine::physics::LayerMask ground) const;
  void GroundCheck(const engine::physics::Rigidbody2D& body, const std::optional<engine::physics::RaycastHit2D>& below);
  void Move(engine::physics::Rigidbody2D& body, float speedFactor, const std::optional<engine::physics::RaycastHit2D>& probe);
  void SetMaterial(const engine::physics::PhysicsMaterial& material);

  std::shared_ptr<const PlayerMoveSO> stats_;
  EnemyPath path_;
  // The material last given to the collider, so it is set only when it changes.
  std::optional<engine::physics::PhysicsMaterial> applied_;
};

}  // namespace game
