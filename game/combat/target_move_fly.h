#pragma once
#include <vector>

#include "engine/bt/shared_variable.h"
#include "engine/bt/task.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d.h"
#include "game/combat/enemy_path.h"

namespace engine::physics {
class Rigidbody2D;
}

namespace game {

/// Flies an enemy to its target along a grid path, pushed off the ground near it: beyond
/// `stopRange` or out of sight it follows the path, inside `minRange` it backs off, in between
/// it hovers facing the target. Always running; needs a Rigidbody2D and a PathRequester.
class TargetMoveFly : public engine::bt::ActionTask {
 public:
  /// The share of the remaining change that hovering and backing off close each step.
  static constexpr float kEasing = 0.05f;

  engine::bt::Shared<engine::physics::LayerMask> groundLayer;
  engine::bt::Shared<engine::Handle<engine::GameObject>> target;
  engine::bt::Shared<float> stopRange{12.0f};
  float minRange = 6;
  float checkRange = 2;
  float flyHeight = 0;
  float groundForceValue = 8;
  float nextWaypointDistance = 1;

  float moveSpeed = 0;
  bool hasEnd = false;

  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  const EnemyPath& path() const { return path_; }

 private:
  void Steer(engine::GameObject& self, engine::physics::Rigidbody2D& body, engine::GameObject& goal);
  /// The push away from the ground colliders within `checkRange`.
  engine::Vec2 GroundRepulsion(engine::Vec2 at);

  EnemyPath path_;
  // The ground colliders near the flyer, refilled each step.
  std::vector<engine::physics::RaycastHit2D> nearGround_;
};

}  // namespace game
