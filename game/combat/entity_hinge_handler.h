#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace game {

/// Pins `anchor` to `parentAnchor` + `offset` every frame, on every client.
class EntityHingeHandler : public engine::Component {
 public:
  /// The object that is moved.
  engine::Handle<engine::GameObject> anchor;
  /// The object it is pinned to; nothing moves while it is null or gone.
  engine::Handle<engine::GameObject> parentAnchor;
  engine::Vec3 offset;

  void Update() override;
};

}  // namespace game
