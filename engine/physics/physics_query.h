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

/// One circle of a batch of shot queries: with `sweep`, the circle swept from `origin` to `end`
/// and the overlap at `end` (as CircleCastAndOverlap gives them); without, the overlap at `end`
/// alone (as OverlapCircleAll gives it).
struct CircleQuery {
  Vec2 origin;
  Vec2 end;
  float radius = 0;
  bool sweep = false;
  QueryFilter filter;
};

/// Where one circle's answers lie in its batch's list of hits: the sweep's in [begin, split),
/// the overlap at the end's in [split, end).
struct CircleQueryRange {
  std::uint32_t begin = 0;
  std::uint32_t split = 0;
  std::uint32_t end = 0;
};

}  // namespace engine::physics
