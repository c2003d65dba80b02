#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

class ParticleHandler;

/// Pins `anchor` to `parentAnchor` + `offset` every frame, on every client. Under a particle,
/// the pin is whatever that particle follows, so a second object keeps to the particle's target.
class EntityHingeHandler : public engine::Component {
 public:
  /// The object that is moved.
  engine::Handle<engine::GameObject> anchor;
  /// The object it is pinned to; nothing moves while it is null or gone. Kept as authored when
  /// there is no particle above the hinge.
  engine::Handle<engine::GameObject> parentAnchor;
  engine::Vec3 offset;
  /// The particle on this object or an ancestor, taken when the hinge starts; null for none.
  engine::Handle<ParticleHandler> particleHandler;

  void Start() override;
  void Update() override;
};

}  // namespace game
