#pragma once
#include "engine/anim/sprite_animator.h"
#include "engine/core/component.h"

namespace game {

/// The pooled sprite-effect object: goes back to the local pool once its animation has played.
class EffectAutoDestroy : public engine::Component {
 public:
  static constexpr const char* kAnimatorPath = "View Container/Sprite Main";
  /// The animation counts as played from this normalized time on.
  static constexpr float kEndTime = 0.99f;

  void Awake() override;
  void FixedUpdate() override;

  /// The animator of the child "View Container/Sprite Main", found when the object wakes.
  engine::Handle<engine::anim::SpriteAnimator> animator;
  /// Normalized time of the state last read.
  float info = 0;
};

}  // namespace game
