#pragma once
#include <cstdint>

#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_ids.h"
#include "engine/core/math.h"

namespace engine::physics {

/// What a query may hit.
struct QueryFilter {
  LayerMask layers = kAllLayers;
  bool includeTriggers = true;
  /// Ray casts only: a collider that contains the ray's origin is hit at distance 0
  /// (normal against the ray). Box2D alone never reports it.
  bool hitStartInside = false;
  /// Whether colliders of query-only bodies (BodyDef::queryOnly) are hit. Leaving them out
  /// also skips their tree, for a query that has no use for them.
  bool includeQueryOnly = true;
};

/// One hit of a ray cast, a shape cast or an overlap. Results come sorted by distance, then by
/// the collider's `serial` (its creation order), so equal distances always come out the same.
struct QueryHit {
  ColliderId collider;
  std::uint64_t serial = 0;
  /// The collider's owner tag (see ColliderDef::owner).
  std::uint64_t owner = 0;
  /// Ray and shape casts: the contact point. Overlaps: the collider's point closest to the
  /// query's centre (the centre itself when inside).
  Vec2 point;
  /// Casts: the surface normal at the point. Overlaps: from the point toward the centre, or zero.
  Vec2 normal;
  /// Casts: distance travelled to the hit (0 for a start overlap). Overlaps: from the centre to
  /// `point`.
  float distance = 0;
};

}  // namespace engine::physics
