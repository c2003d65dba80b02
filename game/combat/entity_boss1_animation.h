#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::anim {
class SpriteAnimator;
}

namespace game {

/// Drives the boss animator: "Is Move" and "Action Speed".
/// Runs every frame where this client runs `self`.
class EntityBoss1Animation : public engine::Component {
 public:
  /// The animator of this object, taken when it wakes.
  engine::Handle<engine::anim::SpriteAnimator> anim;
  /// The enemy's root object.
  engine::Handle<engine::GameObject> self;

  void Awake() override;
  void Update() override;
};

}  // namespace game
