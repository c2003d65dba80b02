#pragma once
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_query.h"

namespace engine {
class GameObject;
}

namespace engine::physics {

class Collider2D;

/// One hit of a query: the collider, and where. For casts, the point and normal of contact and
/// the distance travelled; for overlaps, the collider's point nearest to the query's centre
/// and its distance from it.
struct RaycastHit2D {
  Handle<Collider2D> collider;
  Vec2 point;
  Vec2 normal;
  float distance = 0;

  /// The hit collider's object, or null if it is gone.
  GameObject* gameObject() const;
};

/// Queries against the current World's physics. Every list is sorted by distance, then by the
/// collider's creation order, so the same scene always answers in the same order. Triggers are
/// hit unless the filter says otherwise; a ray that starts inside a collider does not hit it
/// unless `hitStartInside` is set. Cost: O(colliders near the query) through the broad phase.
class Physics2D {
 public:
  static std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                             LayerMask layers = kAllLayers);
  static std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                             const QueryFilter& filter);
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                              LayerMask layers = kAllLayers);
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                              const QueryFilter& filter);
  /// RaycastAll into `out` (cleared first), which keeps its capacity: no allocation once warm.
  static void RaycastAll(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter,
                         std::vector<RaycastHit2D>& out);
  /// A circle swept along a segment; colliders it overlaps at the start come first (distance 0).
  static std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                 float distance, LayerMask layers = kAllLayers);
  static std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                 float distance, const QueryFilter& filter);
  static std::vector<RaycastHit2D> OverlapCircleAll(Vec2 center, float radius,
                                                    LayerMask layers = kAllLayers);
  static std::vector<RaycastHit2D> OverlapCircleAll(Vec2 center, float radius,
                                                    const QueryFilter& filter);
  /// The same two queries into `out` (cleared first), for callers that query every step:
  /// `out` keeps its capacity, so a warm caller allocates nothing.
  static void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                            const QueryFilter& filter, std::vector<RaycastHit2D>& out);
  static void OverlapCircleAll(Vec2 center, float radius, const QueryFilter& filter,
                               std::vector<RaycastHit2D>& out);
  /// CircleCastAll into `cast` and OverlapCircleAll about `end` into `atEnd`, from one pass
  /// over the broad phase (the same lists as the two calls).
  static void CircleCastAndOverlap(Vec2 origin, float radius, Vec2 direction, float distance, Vec2 end,
                                   const QueryFilter& filter, std::vector<RaycastHit2D>& cast,
                                   std::vector<RaycastHit2D>& atEnd);
  /// PhysicsWorld::CircleQueries: every circle of `queries` into one list `hits`, and where each
  /// circle's answers lie in it into `ranges`. One call for the shots of a whole step; the
  /// lists keep their capacity.
  static void CircleQueries(const std::vector<CircleQuery>& queries, std::vector<RaycastHit2D>& hits,
                            std::vector<CircleQueryRange>& ranges);
  static std::optional<RaycastHit2D> OverlapCircle(Vec2 center, float radius,
                                                   LayerMask layers = kAllLayers);
  /// A box of `size` centred on `center`, turned by `angle` degrees.
  static std::vector<RaycastHit2D> OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                                 LayerMask layers = kAllLayers);
  /// OverlapBoxAll into `out` (cleared first), which keeps its capacity.
  static void OverlapBoxAll(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                            std::vector<RaycastHit2D>& out);
  /// Whether a collider in the box passes `accept(const Collider2D&)`; stops at the first that
  /// does, in no set order, and computes no distances: the cheap form for yes-or-no questions.
  /// `accept` must not query or change the physics.
  template <class Accept>
  static bool AnyOverlapBox(Vec2 center, Vec2 size, float angle, const QueryFilter& filter, Accept&& accept) {
    return AnyOverlapBoxImpl(center, size, angle, filter, [](void* a, const Collider2D& c) {
      return static_cast<bool>((*static_cast<std::remove_reference_t<Accept>*>(a))(c));
    }, const_cast<void*>(static_cast<const void*>(&accept)));
  }
  /// The first of the sorted overlaps. This and the other single-answer queries (Raycast,
  /// OverlapCircle, OverlapPoint) allocate nothing once warm.
  static std::optional<RaycastHit2D> OverlapBox(Vec2 center, Vec2 size, float angle,
                                                LayerMask layers = kAllLayers);
  static std::vector<RaycastHit2D> OverlapPointAll(Vec2 point, LayerMask layers = kAllLayers);
  static std::optional<RaycastHit2D> OverlapPoint(Vec2 point, LayerMask layers = kAllLayers);
  /// The collider's point nearest to `point` (the point itself when inside).
  static Vec2 ClosestPoint(Vec2 point, const Collider2D& collider);
  /// Pushes transforms that code moved to their bodies now, for queries that must see them
  /// before the next step (Rigidbody2D::Teleport does this for its own body).
  static void SyncTransforms();

 private:
  template <class Query>
  static std::optional<RaycastHit2D> FirstHit(Query&& query);
  template <class Query>
  static void Fill(Query&& query, std::vector<RaycastHit2D>& out);
  static bool AnyOverlapBoxImpl(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                                bool (*accept)(void*, const Collider2D&), void* context);
};

}  // namespace engine::physics
