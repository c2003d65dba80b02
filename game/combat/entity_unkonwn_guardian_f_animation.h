#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::anim {
class SpriteAnimator;
}
namespace engine::bt {
class BehaviorTree;
}

namespace game {

/// Drives the walker animator: "Is Move", "Action Speed" and "Is Jump" (its ground timer ran out).
/// Runs every frame where this client runs `self`.
class EntityUnkonwnGuardianFAnimation : public engine::Component {
 public:
  /// The animator of this object, taken when it wakes.
  engine::Handle<engine::anim::SpriteAnimator> anim;
  /// The enemy's root object.
  engine::Handle<engine::GameObject> self;
  /// The behaviour tree on `self`, taken when it wakes.
  engine::Handle<engine::bt::BehaviorTree> behaviorTree;

  void Awake() override;
  void Update() override;
};

}  // namespace game
