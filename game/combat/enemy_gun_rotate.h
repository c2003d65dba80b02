#pragma once
#include "engine/bt/tree_variable.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class Entity;

/// The base of the enemy gun drivers: on the owner's physics step the gun rests while the final
/// noFire, noMove or noSkill of `self` is above 0, else aims at the tree's "Target" (nothing
/// without one), and `gunPoint` closes `rotationSpeed` of the remaining turn.
class EnemyGunRotate : public engine::Component {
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

 protected:
  /// The aim angle in degrees toward `target`, for a `self` mirrored or not.
  virtual float Aim(const engine::GameObject& root, const engine::GameObject& target) const = 0;
  /// Degrees of the vector from this driver to `to`, plus 180 when `root` is mirrored.
  float AngleTo(const engine::GameObject& root, engine::Vec2 to) const;

 private:
  engine::bt::TreeVariable<engine::Handle<engine::GameObject>> target_{"Target"};
};

}  // namespace game
