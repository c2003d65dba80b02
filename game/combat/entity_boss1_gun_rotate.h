#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::bt {
class BehaviorTree;
}

namespace game {

class Entity;

/// Aims the boss gun at the tree's "Target" on the owner's physics step, and rests it while the
/// boss may not fire, move or use skills.
class EntityBoss1GunRotate : public engine::Component {
 public:
  /// The enemy's root object.
  engine::Handle<engine::GameObject> self;
  /// The object that turns.
  engine::Handle<engine::GameObject> gunPoint;
  /// The share of the remaining turn closed each step.
  float rotationSpeed = 0.1f;
  /// The rotation the gun turns toward (degrees about z).
  float rotationTarget = 0;
  /// The entity and the tree of `self`, taken when it starts.
  engine::Handle<Entity> entity;
  engine::Handle<engine::bt::BehaviorTree> behaviorTree;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace game
