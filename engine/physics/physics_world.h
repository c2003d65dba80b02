#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/physics/collider_shape.h"
#include "engine/physics/contact_event.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_ids.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/physics_settings.h"
#include "engine/core/math.h"

class b2World;
class b2Body;
class b2Fixture;
class b2DynamicTree;
struct b2AABB;

namespace engine::physics {

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  Vec2 position;
  /// Degrees about z, counter-clockwise.
  float rotation = 0.0f;
  Vec2 velocity;
  float gravityScale = 1.0f;
  /// kg. 0 takes the mass from the colliders' area (density 1). Character bodies use 1, since
  /// jumps add their speed as an impulse.
  float mass = 0.0f;
  /// Linear damping, 1/s.
  float linearDrag = 0.0f;
  bool fixedRotation = false;
  /// Continuous collision against other dynamic bodies too (fast, small bodies).
  bool continuous = false;
  bool enabled = true;
  /// A body that is only looked at: it moves when its pose is set, never by velocity, forces or
  /// contacts; its colliders touch nothing (no contacts, no callbacks) and are found by
  /// queries only. It stays out of the simulation's broad phase, in a tree of its own, so
  /// that moving it costs one tree update and no pair search. For many small, fast bodies
  /// that find their own hits (shots).
  bool queryOnly = false;
  /// The owner's tag, handed back in hits and contacts (the object's handle, packed).
  std::uint64_t owner = 0;
};

struct ColliderDef {
  ColliderShape shape;
  /// Offset from the body's origin, in the body's frame, before `scale`.
  Vec2 offset;
  /// The object's scale: multiplies offsets (signed, so facing left mirrors them) and sizes
  /// (absolute). A zero component leaves the collider without geometry until set again.
  Vec2 scale{1.0f, 1.0f};
  bool isTrigger = false;
  PhysicsMaterial material;
  float density = 1.0f;
  int layer = 0;
  /// Layers this collider never touches, on top of the collision matrix.
  LayerMask excludeLayers = 0;
  bool enabled = true;
  /// Tag handed back in hits and contacts; 0 takes the body's owner.
  std::uint64_t owner = 0;
};

/// The 2D physics world: Box2D 2.4 bodies and colliders with engine layers, a collision
/// matrix, one-way platforms, contact events rebuilt after each step, and queries in a stable
/// order. Box2D callbacks only record (or veto a contact); nothing is created or destroyed
/// while Box2D is stepping. Units: metres = world units = tile cells; angles in degrees.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const PhysicsSettings& settings() const { return settings_; }
  void SetGravity(Vec2 g);
  Vec2 gravity() const { return settings_.gravity; }
  void SetCollisionMatrix(const CollisionMatrix& m);
  /// Colliders on this layer are one-way platforms: bodies pass from below and stand on top.
  /// -1 (the default) means no platform layer.
  void SetPlatformLayer(int layer);
  int platformLayer() const { return platformLayer_; }

  // Bodies. ------------------------------------------------------------------------------------
  BodyId CreateBody(const BodyDef& def);
  /// Destroys the body and its colliders. Their touching pairs end with Exit at the next step.
  void DestroyBody(BodyId id);
  bool IsValid(BodyId id) const;

  Vec2 GetPosition(BodyId id) const;
  float GetRotation(BodyId id) const;
  /// The pose of a body the simulation moves, in one look-up: false (and nothing written) for
  /// an invalid, static or query-only body, which no step moves.
  bool GetSteppedPose(BodyId id, Vec2& position, float& rotation) const;
  /// Moves the body at once (a teleport): queries see the new pose right away.
  void SetPose(BodyId id, Vec2 position, float rotation);
  Vec2 GetVelocity(BodyId id) const;
  void SetVelocity(BodyId id, Vec2 v);
  /// A force for the next step only (N).
  void AddForce(BodyId id, Vec2 force);
  /// An instantaneous change of momentum (N s): velocity changes by impulse / mass.
  void AddImpulse(BodyId id, Vec2 impulse);
  BodyType GetType(BodyId id) const;
  void SetType(BodyId id, BodyType type);
  float GetGravityScale(BodyId id) const;
  void SetGravityScale(BodyId id, float scale);
  float GetLinearDrag(BodyId id) const;
  void SetLinearDrag(BodyId id, float drag);
  float GetMass(BodyId id) const;
  /// 0 returns to the mass from the colliders' area.
  void SetMass(BodyId id, float mass);
  void SetFixedRotation(BodyId id, bool fixed);
  void SetEnabled(BodyId id, bool enabled);
  bool IsEnabled(BodyId id) const;
  /// Whether the body was made query-only (BodyDef::queryOnly).
  bool IsQueryOnly(BodyId id) const;
  bool IsAwake(BodyId id) const;
  void SetAwake(BodyId id, bool awake);
  void SetOwner(BodyId id, std::uint64_t owner);

  /// The body's colliders ignore the platform layer for `seconds` of stepped time. The time is
  /// counted by the world, so it ends even if the body is disabled meanwhile; a destroyed body
  /// takes its drop with it. A new drop restarts the time.
  void DropThrough(BodyId id, float seconds);
  bool IsDropping(BodyId id) const;

  // Colliders. ---------------------------------------------------------------------------------
  /// Attaches a collider. A polygon that is not 3 to 8 points or an edge of fewer than two
  /// points gives an invalid id (bad authored data; the caller reports it).
  ColliderId AddCollider(BodyId body, const ColliderDef& def);
  void RemoveCollider(ColliderId id);
  /// Gives a collider `def` and a new serial, as if it were removed and added again, while it
  /// keeps its id and storage: a pooled collider taken again. False (and nothing changes) for
  /// an invalid id or geometry AddCollider would refuse.
  bool RenewCollider(ColliderId id, const ColliderDef& def);
  bool IsValid(ColliderId id) const;
  const ColliderDef* GetColliderDef(ColliderId id) const;
  BodyId GetBody(ColliderId id) const;
  /// Creation order, unique for the world's life: the tie-break of every query.
  std::uint64_t GetSerial(ColliderId id) const;
  std::uint64_t GetOwner(ColliderId id) const;

  /// Replaces the geometry (new fixtures; touching pairs with unchanged geometry carry on).
  bool SetShape(ColliderId id, const ColliderShape& shape, Vec2 offset);
  void SetScale(ColliderId id, Vec2 scale);
  /// Also applied to contacts that already touch.
  void SetMaterial(ColliderId id, const PhysicsMaterial& material);
  void SetTrigger(ColliderId id, bool isTrigger);
  void SetLayer(ColliderId id, int layer);
  void SetExcludeLayers(ColliderId id, LayerMask layers);
  void SetColliderEnabled(ColliderId id, bool enabled);

  // Stepping. ----------------------------------------------------------------------------------
  /// Advances the world by dt seconds, then rebuilds the touching set and `contactEvents()`.
  void Step(float dt);
  /// Ends the pairs touching as of the last step that involve `id`, appending them to `out` as
  /// Exit events (what a collider that leaves now ends); the next step does not end them again.
  void EndTouching(ColliderId id, std::vector<ContactEvent>& out);
  /// The events of the last step, sorted by the pair's serials.
  std::span<const ContactEvent> contactEvents() const { return {events_.data(), eventCount_}; }

  // Queries. All O(candidates in the query's bounds) through the broad phase: a query whose
  // layers hold nothing but static colliders walks the static colliders' tree alone, one that
  // can meet moving ones Box2D's whole tree; query-only bodies are searched when their layers
  // are asked for. Which trees are walked never changes the answer. -------------------------------
  /// The nearest hit of a ray from `origin` along `direction` (any length) over `distance`.
  std::optional<QueryHit> Raycast(Vec2 origin, Vec2 direction, float distance,
                                  const QueryFilter& filter = {}) const;
  /// Every collider the ray hits, once each at its nearest point, sorted.
  std::vector<QueryHit> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                   const QueryFilter& filter = {}) const;
  /// RaycastAll into `out` (cleared first), which keeps its capacity.
  void RaycastAll(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter,
                  std::vector<QueryHit>& out) const;
  /// Every collider a circle of `radius` touches when swept from `origin` along `direction`
  /// over `distance`: colliders overlapping it at the start come first, at distance 0.
  std::vector<QueryHit> CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                      const QueryFilter& filter = {}) const;
  std::vector<QueryHit> OverlapCircleAll(Vec2 center, float radius,
                                         const QueryFilter& filter = {}) const;
  /// The same two queries into `out` (cleared first), which keeps its capacity: no allocation
  /// once the buffers have grown to the scene's sizes.
  void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                     const QueryFilter& filter, std::vector<QueryHit>& out) const;
  void OverlapCircleAll(Vec2 center, float radius, const QueryFilter& filter,
                        std::vector<QueryHit>& out) const;
  /// CircleCastAll into `cast` and OverlapCircleAll about `end` (with the same radius and
  /// filter) into `atEnd`, the same two lists from one pass over the broad phase: for a shot
  /// that sweeps its step and then looks where it landed.
  void CircleCastAndOverlap(Vec2 origin, float radius, Vec2 direction, float distance, Vec2 end,
                            const QueryFilter& filter, std::vector<QueryHit>& cast, std::vector<QueryHit>& atEnd) const;
  /// Every circle of `queries`, in order, into one list `hits` (cleared first), and where each
  /// circle's answers lie in it into `ranges` (one a circle): the lists the single queries give.
  /// Both keep their capacity, so a batch of a steady size allocates nothing.
  void CircleQueries(const std::vector<CircleQuery>& queries, std::vector<QueryHit>& hits,
                     std::vector<CircleQueryRange>& ranges) const;
  /// A box of `size` centred on `center`, turned by `angle` degrees.
  std::vector<QueryHit> OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                      const QueryFilter& filter = {}) const;
  /// OverlapBoxAll into `out` (cleared first), which keeps its capacity.
  void OverlapBoxAll(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                     std::vector<QueryHit>& out) const;
  /// Whether any collider in the box passes `accept` (given the collider's owner tag): the
  /// colliders are tried in broad-phase order and the first accepted one ends the search, with
  /// no distances and no sorting. For yes-or-no questions such as "is something underfoot".
  /// `accept` must not query or change the physics.
  template <class Accept>
  bool AnyOverlapBox(Vec2 center, Vec2 size, float angle, const QueryFilter& filter, Accept&& accept) const {
    return AnyOverlapBoxImpl(center, size, angle, filter, [](void* a, std::uint64_t owner) {
      return (*static_cast<std::remove_reference_t<Accept>*>(a))(owner);
    }, const_cast<void*>(static_cast<const void*>(&accept)));
  }
  std::vector<QueryHit> OverlapPointAll(Vec2 point, const QueryFilter& filter = {}) const;
  /// The first of the sorted overlaps, or nothing.
  std::optional<QueryHit> OverlapCircle(Vec2 center, float radius, const QueryFilter& filter = {}) const;
  std::optional<QueryHit> OverlapBox(Vec2 center, Vec2 size, float angle,
                                     const QueryFilter& filter = {}) const;
  std::optional<QueryHit> OverlapPoint(Vec2 point, const QueryFilter& filter = {}) const;
  /// The collider's point nearest to `point` (the point itself when inside); nothing for an
  /// invalid or empty collider.
  std::optional<Vec2> ClosestPoint(ColliderId id, Vec2 point) const;

  /// For callbacks and tests: the collider of a Box2D fixture.
  ColliderId ColliderOf(const b2Fixture* fixture) const;

 private:
  class Callbacks;
  friend class Callbacks;

  struct BodyRecord {
    b2Body* body = nullptr;
    std::uint32_t generation = 0;
    std::uint64_t owner = 0;
    float mass = 0;
    float dropTimer = 0;
    Vec2 preStepVelocity;
    std::vector<ColliderId> colliders;
    // A query-only body is always disabled in Box2D; this says whether queries find it.
    bool queryOnly = false;
    bool queryEnabled = true;
    // A query-only body's pose lives here; Box2D's copy is brought up to date only when a query
    // looks at the body (see Settle), as most shots move every step and no query meets them.
    Vec2 position;
    float rotation = 0;
    mutable bool unsettled = false;
    // Its proxies in `queryTree_`, each with a circle about the body's origin that holds the
    // fixture at any turn, so that moving the body reads neither fixtures nor shapes.
    struct Proxy {
      std::int32_t proxy = -1;
      Vec2 center;
      float radius = 0;
    };
    std::vector<Proxy> proxies;
  };
  struct ColliderRecord {
    std::uint32_t generation = 0;
    BodyId body;
    ColliderDef def;
    std::uint64_t serial = 0;
    std::vector<b2Fixture*> fixtures;
    // On a query-only body: the fixtures' proxies in `queryTree_`, one each (every shape we
    // build has one child); empty while its body is disabled.
    std::vector<std::int32_t> proxies;
    // On an enabled static body: the fixtures' proxies in `staticTree_`, one each.
    std::vector<std::int32_t> staticProxies;
  };
  struct Touch {
    bool trigger = false;
    ColliderId a, b;
    std::uint64_t ownerA = 0, ownerB = 0;
    std::vector<Vec2> points;
    Vec2 normal;
    Vec2 relativeVelocity;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;

  BodyRecord* Body(BodyId id);
  const BodyRecord* Body(BodyId id) const;
  ColliderRecord* Collider(ColliderId id);
  const ColliderRecord* Collider(ColliderId id) const;
  void BuildFixtures(ColliderId id);
  void DestroyFixtures(ColliderRecord& c);
  void ApplyMass(BodyRecord& b);
  void Refilter(BodyRecord& b);
  bool ShouldCollide(const ColliderRecord& a, const ColliderRecord& b) const;
  bool IsPlatform(const ColliderRecord& c) const;
  void CollectTouching();
  void Overlap(const void* shape, Vec2 center, const QueryFilter& filter, std::vector<QueryHit>& hits) const;
  bool AnyOverlapBoxImpl(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                         bool (*accept)(void*, std::uint64_t), void* context) const;
  bool Passes(const ColliderRecord& c, const QueryFilter& filter) const;
  /// A circle cast of checked inputs into `cast`, and with `end` the circle overlap there into
  /// `atEnd`, from one pass over the broad phase.
  void SweepCircle(Vec2 origin, float radius, Vec2 direction, float distance, const Vec2* end,
                   const QueryFilter& filter, std::vector<QueryHit>& cast, std::vector<QueryHit>* atEnd) const;
  // One fixture child's part of a circle cast and of a circle overlap.
  void CastCircleOn(const b2Fixture* f, int child, ColliderId id, const ColliderRecord& c, Vec2 origin, float radius,
                    Vec2 dir, Vec2 travel, std::vector<QueryHit>& hits) const;
  void OverlapCircleOn(const b2Fixture* f, int child, ColliderId id, const ColliderRecord& c, Vec2 center, float radius,
                       std::vector<QueryHit>& hits) const;
  QueryHit MakeHit(ColliderId id, const ColliderRecord& c) const;
  /// Fills `fixtureScratch_` with the fixtures whose bounds meet `box` that `filter` may hit:
  /// the simulated ones and, as it asks, those of query-only bodies.
  void CollectFixtures(const b2AABB& box, const QueryFilter& filter) const;
  /// Sorts a batch's circles into groups that lie near one another and walks Box2D's tree once
  /// for each group (see physics_world_groups.cpp); `groupOf_` names each circle's group.
  void GroupCircles(const std::vector<CircleQuery>& queries) const;
  /// While a group is chosen: the simulated fixtures whose bounds meet `box`, out of the
  /// group's walk, into `fixtureScratch_`; false, and nothing done, when no group is chosen or
  /// `box` reaches out of the group's bounds.
  bool CollectFromGroup(const b2AABB& box) const;
  /// Whether a query on `layers` can meet a collider of a body that moves in the simulation;
  /// when not, the static tree holds every simulated collider it can hit.
  bool MeetsMoving(LayerMask layers) const { return (layers & movingLayers_) != 0; }
  bool MeetsQueryOnly(const QueryFilter& filter) const {
    return filter.includeQueryOnly && (filter.layers & queryOnlyLayers_) != 0;
  }
  void AddProxies(ColliderRecord& c);
  void RemoveProxies(ColliderRecord& c);
  bool HasProxies(const BodyRecord& b) const { return b.queryOnly && b.queryEnabled; }
  bool InStaticTree(const BodyRecord& b) const;
  void AddStaticProxies(ColliderRecord& c);
  void RemoveStaticProxies(ColliderRecord& c);
  /// Puts the body's colliders in the static tree, or takes them out, as its type and state ask.
  void RefreshStaticProxies(BodyRecord& b);
  /// Adds `delta` to the count of colliders on the collider's layer of its body's kind.
  void CountCollider(const ColliderRecord& c, int delta);
  /// Gives Box2D a query-only body's pose, for a query about to look at its fixtures.
  void Settle(const b2Fixture* fixture) const;

  PhysicsSettings settings_;
  int platformLayer_ = -1;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Callbacks> callbacks_;
  // The query-only bodies' fixtures, which Box2D's own broad phase never holds.
  std::unique_ptr<b2DynamicTree> queryTree_;
  // The enabled static bodies' fixtures, which Box2D's broad phase holds too among everything
  // that moves: the ground under a crowd, found without walking the crowd.
  std::unique_ptr<b2DynamicTree> staticTree_;
  // Per layer, how many colliders sit on bodies that move in the simulation (kinematic or
  // dynamic, enabled or not) and on query-only bodies; the masks of the layers with any.
  std::array<std::uint32_t, kLayerCount> movingCount_{};
  std::array<std::uint32_t, kLayerCount> queryOnlyCount_{};
  LayerMask movingLayers_ = 0;
  LayerMask queryOnlyLayers_ = 0;
  std::vector<BodyRecord> bodies_;
  std::vector<std::uint32_t> freeBodies_;
  std::vector<ColliderRecord> colliders_;
  std::vector<std::uint32_t> freeColliders_;
  std::uint64_t nextSerial_ = 1;
  float lastDt_ = 0.02f;
  // The first `touchingCount_` of `touching_` are the pairs touching as of the last step, sorted
  // by key; `nowScratch_` collects the next step's. Both keep their elements (and the elements
  // their point buffers) from step to step, so a steady scene allocates nothing here.
  struct KeyedTouch {
    PairKey key;
    std::size_t order = 0;  // place in Box2D's contact list
    bool hasNormal = false;
    Touch touch;
  };
  std::vector<KeyedTouch> touching_;
  std::size_t touchingCount_ = 0;
  std::vector<KeyedTouch> nowScratch_;
  // The first `eventCount_` are the last step's; the rest keep their point buffers for later.
  std::vector<ContactEvent> events_;
  std::size_t eventCount_ = 0;
  // Fixtures a query's bounds met, and the ray hits Box2D reported; queries are never nested,
  // so one buffer of each serves them all.
  mutable std::vector<b2Fixture*> fixtureScratch_;
  struct RayHit {
    b2Fixture* fixture;
    Vec2 point, normal;
    float fraction;
  };
  mutable std::vector<RayHit> rayScratch_;
  // The hits of the queries that answer one: Raycast and the first-overlap forms.
  mutable std::vector<QueryHit> hitScratch_;
  // One circle's two lists while a batch of circle queries is gathered.
  mutable std::vector<QueryHit> batchCastScratch_, batchEndScratch_;
  // The groups of a batch of circles: each group's bounds and where its walk's fixtures lie in
  // `groupFixtures_` (each with the fat bounds the tree holds for it), the group of each circle
  // (kNoGroup for one that walks alone), and the one chosen while its circles are answered.
  static constexpr std::uint32_t kNoGroup = ~0u;
  struct GroupedFixture {
    b2Fixture* fixture;
    Vec2 lower, upper;
  };
  struct CircleGroup {
    Vec2 lower, upper;
    std::uint32_t begin = 0, end = 0;
  };
  mutable std::vector<GroupedFixture> groupFixtures_;
  mutable std::vector<CircleGroup> groups_;
  mutable std::vector<std::uint64_t> groupKeys_;  // cell, then place in the batch
  mutable std::vector<std::uint32_t> groupOf_;
  mutable std::vector<std::pair<Vec2, Vec2>> groupBounds_;
  mutable const CircleGroup* chosenGroup_ = nullptr;
};

}  // namespace engine::physics
