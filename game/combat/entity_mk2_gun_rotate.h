#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::bt {
class BehaviorTree;
}

namespace game {

class Entity;

/// Aims the MK2 gun 0.5 above the tree's "Target" on the owner's physics step, within -35 to 60
/// degrees (-60 to 35 mirrored), and rests it while the enemy may not fire, move or use skills.
class EntityMK2GunRotate : public engine::Component {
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
