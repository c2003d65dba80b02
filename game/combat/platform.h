#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::physics {
class Collider2D;
}

namespace game {

/// A one-way platform (its collider on the layer "Platform") that the local player drops
/// through by holding down while standing on it.
class Platform : public engine::Component {
 public:
  /// The platform's collider, taken when it starts.
  engine::Handle<engine::physics::Collider2D> platformCollider;
  /// Blocks a new drop while above 0 (s); runs down only while something stands on the platform.
  float fallTimer = 0;

  /// Seconds the local player passes through platforms after pressing down.
  static constexpr float kDropSeconds = 0.2f;

  void Start() override;
  void OnCollisionStay2D(const engine::physics::Collision2D& collision) override;

  /// Starts a drop when "Move" y is below -0.45 on the keyboard or -0.75 on other devices and no
  /// drop started in the last 0.1 s.
  void FallCheck();
  /// The local player's body passes through platforms for kDropSeconds. The physics world
  /// keeps that time, so the drop ends even if this platform is disabled or destroyed meanwhile.
  void StartFall();
};

}  // namespace game
