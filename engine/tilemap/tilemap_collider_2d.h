#pragma once
#include <cstdint>

#include "engine/physics/collider_2d.h"

namespace engine::tilemap {

/// Colliders of the Tilemap on the same object: the solid layers merged into few boxes on the
/// object's layer, and the platform layers as one-way boxes on the layer named "Platform" (when
/// that layer exists). Edits to the map are picked up before the next physics step, all of
/// them in one rebuild.
class TilemapCollider2D : public physics::Collider2D {
 public:
  /// Rebuilds now, so that queries see edits made since the last step (a level builder that
  /// tests each room against the ground already placed).
  void RebuildNow() { Rebuild(); }

 protected:
  void BuildParts(std::vector<Part>& out) const override;
  bool GeometryChanged() override;

 private:
  mutable std::uint64_t builtRevision_ = 0;
};

}  // namespace engine::tilemap
