#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::anim {
class SpriteAnimator;
}

namespace game {

class PlayerMoveController;

/// Drives a player character's animator from its movement, on the owner only; the animator's
/// parameter sync shows the same on the other client's copy.
class PlayerAnimation : public engine::Component {
 public:
  /// The character's animator (under "View Container"), taken when it wakes.
  engine::Handle<engine::anim::SpriteAnimator> anim;
  /// The character's movement; the one on this object unless authored.
  engine::Handle<PlayerMoveController> playerController;

  void Awake() override;
  void Update() override;
  /// A hook for animation clips; the game plays no footsteps.
  void PlayMoveAudio() {}
};

}  // namespace game
