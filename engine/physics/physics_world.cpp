#include "engine/core/slot_list.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include "engine/core/log.h"
#include "engine/physics/cell_grid.h"

namespace engine::physics {
namespace {

// Below this a scale component counts as zero: the object is hidden, its collider has no shape.
constexpr float kMinScale = 1e-4f;
// How far below a platform's top a body's bottom may be and still stand on it.
constexpr float kPlatformTolerance = 0.05f;
// Steps of travel a moving query-only body's bounds reach ahead of it. Longer bounds are moved
// less often but meet more queries that then test the shot for nothing.
constexpr float kShotLead = 16.0f;

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  return b2_dynamicBody;
}

// Room for the contact points of a pair, given to each kept touch and event when it is made:
// records swap places from step to step, so each needs room for any pair it may come to hold.
// Two manifold points for each of four fixture pairs covers a body on a tile seam.
constexpr std::size_t kPointsKept = 8;

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A NaN that reached Box2D would corrupt its broad phase for good; refuse it at the door.
bool Refuse(Vec2 v, const char* what) {
  if (Finite(v)) return false;
  LogError("[physics] ignored a non-finite {} ({}, {})", what, v.x, v.y);
  return true;
}

Vec2 Normalized(Vec2 v) {
  const float len = v.Length();
  return len > 1e-6f ? v * (1.0f / len) : Vec2{};
}

// Hands each Box2D shape of one collider, in body coordinates with the object's scale applied,
// to `add`, one at a time, so that building a collider needs no storage of its own. False for
// geometry Box2D cannot take.
template <class Add>
bool BuildShapes(const ColliderDef& def, Add&& add) {
  const float sx = def.scale.x, sy = def.scale.y;
  if (std::fabs(sx) < kMinScale || std::fabs(sy) < kMinScale) return true;
  const float ax = std::fabs(sx), ay = std::fabs(sy);
  const Vec2 off{def.offset.x * sx, def.offset.y * sy};
  // A mirrored object turns its shapes the other way.
  const float turn = (sx * sy < 0) ? -1.0f : 1.0f;
  auto box = [&](Vec2 center, Vec2 size, float angleDeg) {
    if (size.x * ax < kMinScale || size.y * ay < kMinScale) return;
    b2PolygonShape p;
    p.SetAsBox(size.x * ax * 0.5f, size.y * ay * 0.5f,
               ToB2(off + Vec2{center.x * sx, center.y * sy}), turn * angleDeg * kDegToRad);
    add(p);
  };
  auto circle = [&](Vec2 center, float radius) {
    if (radius < kMinScale) return;
    b2CircleShape c;
    c.m_p = ToB2(center);
    c.m_radius = radius;
    add(c);
  };

  if (const auto* b = std::get_if<BoxShape>(&def.shape)) {
    box({}, b->size, b->angle);
  } else if (const auto* c = std::get_if<CircleShape>(&def.shape)) {
    circle(off, c->radius * std::max(ax, ay));
  } else if (const auto* cap = std::get_if<CapsuleShape>(&def.shape)) {
    const float w = cap->size.x * ax, h = cap->size.y * ay;
    if (h >= w) {
      const float r = w * 0.5f;
      if (h - w > kMinScale) box({}, {cap->size.x, (h - w) / ay}, 0);
      circle(off + Vec2{0, h * 0.5f - r}, r);
      circle(off - Vec2{0, h * 0.5f - r}, r);
    } else {
      const float r = h * 0.5f;
      box({}, {(w - h) / ax, cap->size.y}, 0);
      circle(off + Vec2{w * 0.5f - r, 0}, r);
      circle(off - Vec2{w * 0.5f - r, 0}, r);
    }
  } else if (const auto* poly = std::get_if<PolygonShape>(&def.shape)) {
    const std::size_t n = poly->points.size();
    if (n < 3 || n > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
    b2Vec2 pts[b2_maxPolygonVertices];
    float area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      pts[i] = ToB2(off + Vec2{poly->points[i].x * sx, poly->points[i].y * sy});
    }
    for (std::size_t i = 0; i < n; ++i) {
      const b2Vec2& p = pts[i];
      const b2Vec2& q = pts[(i + 1) % n];
      area2 += p.x * q.y - q.x * p.y;
    }
    if (std::fabs(area2) < 1e-6f) return false;
    b2PolygonShape p;
    p.Set(pts, static_cast<int32>(n));
    add(p);
  } else if (const auto* edge = std::get_if<EdgeShape>(&def.shape)) {
    if (edge->points.size() < 2) return false;
    for (std::size_t i = 0; i + 1 < edge->points.size(); ++i) {
      const Vec2 a = off + Vec2{edge->points[i].x * sx, edge->points[i].y * sy};
      const Vec2 b = off + Vec2{edge->points[i + 1].x * sx, edge->points[i + 1].y * sy};
      if (Vec2::Distance(a, b) < b2_linearSlop) continue;
      b2EdgeShape e;
      e.SetTwoSided(ToB2(a), ToB2(b));
      add(e);
    }
  } else if (const auto* list = std::get_if<BoxListShape>(&def.shape)) {
    for (const auto& b : list->boxes) box(b.center, b.size, 0);
  }
  return true;
}

// The fields a collider's fixtures are built from.
bool SameFixtures(const ColliderDef& a, const ColliderDef& b) {
  return a.shape == b.shape && a.offset == b.offset && a.scale == b.scale && a.isTrigger == b.isTrigger &&
         a.material == b.material && a.density == b.density && a.layer == b.layer;
}

// Collects every fixture a ray crosses into a kept buffer of `Hit {fixture, point, normal,
// fraction}`.
template <class Hit>
class RayCollector : public b2RayCastCallback {
 public:
  explicit RayCollector(std::vector<Hit>& into) : hits(into) { hits.clear(); }
  std::vector<Hit>& hits;
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    hits.push_back({f, FromB2(point), FromB2(normal), fraction});
    return 1.0f;  // keep going: ties are broken by serial afterwards
  }
};

// A circle about the body's origin that holds `shape` however the body turns: the circle itself
// for a circle, else the one about the bounds at no turn.
void BoundOf(const b2Shape& shape, Vec2& center, float& radius) {
  if (shape.GetType() == b2Shape::e_circle) {
    const auto& circle = static_cast<const b2CircleShape&>(shape);
    center = FromB2(circle.m_p);
    radius = circle.m_radius;
    return;
  }
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  shape.ComputeAABB(&box, identity, 0);
  center = FromB2(box.GetCenter());
  radius = box.GetExtents().Length();
}

// The bounds of a BoundOf circle on a body at `position`, turned by `turn`.
b2AABB ProxyBox(Vec2 center, float radius, Vec2 position, const b2Rot& turn) {
  const b2Vec2 c = b2Mul(turn, ToB2(center)) + ToB2(position);
  b2AABB box;
  box.lowerBound = c - b2Vec2(radius, radius);
  box.upperBound = c + b2Vec2(radius, radius);
  return box;
}

// Distance from a point to a fixture's child shape, with the witness point on the shape.
float PointDistance(const b2Fixture* f, int32 child, Vec2 p, b2Vec2& closest) {
  if (f->GetShape()->GetType() == b2Shape::e_circle) {
    // What b2Distance gives for a circle, without its simplex: queries meet many small circles.
    const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
    const b2Vec2 centre = b2Mul(f->GetBody()->GetTransform(), circle->m_p);
    b2Vec2 normal = ToB2(p) - centre;
    const float distance = normal.Length();
    if (distance > circle->m_radius && distance > b2_epsilon) {
      normal.Normalize();
      closest = centre + circle->m_radius * normal;
      return distance - circle->m_radius;
    }
    closest = ToB2(p);
    return 0;
  }
  b2DistanceInput in;
  in.proxyA.Set(f->GetShape(), child);
  b2CircleShape dot;
  dot.m_radius = 0;
  dot.m_p.SetZero();
  in.proxyB.Set(&dot, 0);
  in.transformA = f->GetBody()->GetTransform();
  in.transformB.Set(ToB2(p), 0);
  in.useRadii = true;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  closest = out.distance > 0 ? out.pointA : ToB2(p);
  return out.distance;
}

void SortHits(std::vector<QueryHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.serial < b.serial;
  });
}

// Keeps one hit per collider: the nearest (lowest distance).
// The Box2D filter of a collider on `layer`: a layer that never touches itself makes a group of
// its own, whose pairs the contact filter refuses at once (see Callbacks::ShouldCollide).
b2Filter FilterOf(const CollisionMatrix& collisions, int layer) {
  b2Filter filter;
  if (!collisions.Collides(layer, layer)) filter.groupIndex = static_cast<int16>(-(layer + 1));
  return filter;
}

// Whether `a` is kept over `b`, a hit of the same collider: the nearer, and at equal distances
// (a ray meeting two pieces at a seam or a corner) the same piece whichever tree gave it first.
bool Nearer(const QueryHit& a, const QueryHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return std::tie(a.point.x, a.point.y, a.normal.x, a.normal.y) <
         std::tie(b.point.x, b.point.y, b.normal.x, b.normal.y);
}

void KeepNearest(std::vector<QueryHit>& hits, QueryHit hit) {
  for (QueryHit& h : hits) {
    if (h.collider == hit.collider) {
      if (Nearer(hit, h)) h = hit;
      return;
    }
  }
  hits.push_back(hit);
}

}  // namespace

// Box2D callbacks: the contact filter (layers, exclusions, drops) and the one-way veto. They
// read records and veto contacts; they never change bodies.
class PhysicsWorld::Callbacks : public b2ContactFilter, public b2ContactListener {
 public:
  explicit Callbacks(PhysicsWorld& w) : w_(w) {}

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    // Fixtures of one layer that never touches itself share a negative group: such a pair (a
    // crowd of enemies meets all the time) is refused from the fixtures alone.
    const int16 group = a->GetFilterData().groupIndex;
    if (group < 0 && group == b->GetFilterData().groupIndex) return false;
    const ColliderRecord* ca = w_.Collider(w_.ColliderOf(a));
    const ColliderRecord* cb = w_.Collider(w_.ColliderOf(b));
    return ca && cb && w_.ShouldCollide(*ca, *cb);
  }

  void PreSolve(b2Contact* contact, const b2Manifold*) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const ColliderRecord* ca = w_.Collider(w_.ColliderOf(fa));
    const ColliderRecord* cb = w_.Collider(w_.ColliderOf(fb));
    if (!ca || !cb) return;
    const bool pa = w_.IsPlatform(*ca), pb = w_.IsPlatform(*cb);
    if (pa == pb) return;
    b2Fixture* platform = pa ? fa : fb;
    b2Fixture* other = pa ? fb : fa;
    const ColliderRecord& otherCollider = pa ? *cb : *ca;
    b2AABB pBox;
    platform->GetShape()->ComputeAABB(&pBox, platform->GetBody()->GetTransform(),
                                      pa ? contact->GetChildIndexA() : contact->GetChildIndexB());
    // The bottom of the whole collider: a capsule's box must not stand while its foot is inside.
    float bottom = 0;
    bool first = true;
    for (const b2Fixture* f : otherCollider.fixtures) {
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), child);
        bottom = first ? box.lowerBound.y : std::min(bottom, box.lowerBound.y);
        first = false;
      }
    }
    // Stateless rule: a body stands on the platform only while its bottom is at or above the
    // top; anything lower is passing through (from below or from the side). A fast fall may
    // sink by one step's travel before the contact is solved.
    const float fall = std::max(0.0f, platform->GetBody()->GetLinearVelocity().y -
                                          other->GetBody()->GetLinearVelocity().y);
    if (bottom < pBox.upperBound.y - kPlatformTolerance - fall * w_.lastDt_) {
      contact->SetEnabled(false);
    }
  }

 private:
  PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(settings),
      world_(std::make_unique<b2World>(ToB2(settings.gravity))),
      callbacks_(std::make_unique<Callbacks>(*this)),
      queryTree_(std::make_unique<b2DynamicTree>()),
      staticTree_(std::make_unique<b2DynamicTree>()),
      staticGrid_(std::make_unique<CellGrid>()),
      movingTree_(std::make_unique<b2DynamicTree>()),
      movingGrid_(std::make_unique<CellGrid>()) {
  world_->SetContactFilter(callbacks_.get());
  world_->SetContactListener(callbacks_.get());
  // Slot 0 is never used, so a zero id is always invalid.
  bodies_.emplace_back();
  colliders_.emplace_back();
}

PhysicsWorld::~PhysicsWorld() {
  // Fixtures point back at the callbacks through the world; drop the world first.
  world_.reset();
}

void PhysicsWorld::SetGravity(Vec2 g) {
  settings_.gravity = g;
  world_->SetGravity(ToB2(g));
}

void PhysicsWorld::SetCollisionMatrix(const CollisionMatrix& m) {
  settings_.collisions = m;
  for (auto& b : bodies_) {
    if (b.body) Refilter(b);
  }
}

void PhysicsWorld::SetPlatformLayer(int layer) { platformLayer_ = layer; }

// --- records ---------------------------------------------------------------------------------

PhysicsWorld::BodyRecord* PhysicsWorld::Body(BodyId id) {
  if (id.index == 0 || id.index >= bodies_.size()) return nullptr;
  BodyRecord& b = bodies_[id.index];
  return b.body && b.generation == id.generation ? &b : nullptr;
}

const PhysicsWorld::BodyRecord* PhysicsWorld::Body(BodyId id) const {
  return const_cast<PhysicsWorld*>(this)->Body(id);
}

PhysicsWorld::ColliderRecord* PhysicsWorld::Collider(ColliderId id) {
  if (id.index == 0 || id.index >= colliders_.size()) return nullptr;
  ColliderRecord& c = colliders_[id.index];
  return c.serial != 0 && c.generation == id.generation ? &c : nullptr;
}

const PhysicsWorld::ColliderRecord* PhysicsWorld::Collider(ColliderId id) const {
  return const_cast<PhysicsWorld*>(this)->Collider(id);
}

ColliderId PhysicsWorld::ColliderOf(const b2Fixture* fixture) const {
  const auto index = static_cast<std::uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
  if (index == 0 || index >= colliders_.size()) return {};
  return {index, colliders_[index].generation};
}

bool PhysicsWorld::IsValid(BodyId id) const { return Body(id) != nullptr; }
bool PhysicsWorld::IsValid(ColliderId id) const { return Collider(id) != nullptr; }

// --- bodies ----------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  assert(!world_->IsLocked() && "no bodies are made while the world steps");
  if (Refuse(def.position, "body position") || Refuse(def.velocity, "body velocity")) return {};
  b2BodyDef bd;
  bd.type = ToB2(def.type);
  bd.position = ToB2(def.position);
  bd.angle = def.rotation * kDegToRad;
  bd.linearVelocity = ToB2(def.velocity);
  bd.gravityScale = def.gravityScale;
  bd.linearDamping = def.linearDrag;
  bd.fixedRotation = def.fixedRotation;
  bd.bullet = def.continuous;
  bd.enabled = def.enabled && !def.queryOnly;

  std::uint32_t index = AcquireSlot(bodies_, freeBodies_);
  BodyRecord& rec = bodies_[index];
  rec.generation += 1;
  rec.body = world_->CreateBody(&bd);
  rec.owner = def.owner;
  rec.mass = def.mass;
  rec.dropTimer = 0;
  rec.colliders.clear();
  rec.queryOnly = def.queryOnly;
  rec.queryEnabled = def.enabled;
  rec.position = def.position;
  rec.rotation = def.rotation;
  rec.unsettled = false;
  rec.proxies.clear();
  rec.body->GetUserData().pointer = index;
  ApplyMass(rec);
  return {index, rec.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
  assert(!world_->IsLocked() && "no bodies are destroyed while the world steps");
  BodyRecord* rec = Body(id);
  if (!rec) return;
  for (ColliderId c : rec->colliders) {
    if (ColliderRecord* cr = Collider(c)) {
      CountCollider(*cr, -1);
      RemoveProxies(*cr);
      RemoveTreeProxies(*cr);
      cr->fixtures.clear();  // destroyed with the body below
      cr->serial = 0;
      freeColliders_.push_back(c.index);
    }
  }
  rec->colliders.clear();
  world_->DestroyBody(rec->body);
  rec->body = nullptr;
  freeBodies_.push_back(id.index);
}

Vec2 PhysicsWorld::GetPosition(BodyId id) const {
  const BodyRecord* b = Body(id);
  if (!b) return {};
  return b->queryOnly ? b->position : FromB2(b->body->GetPosition());
}

float PhysicsWorld::GetRotation(BodyId id) const {
  const BodyRecord* b = Body(id);
  if (!b) return 0.0f;
  return b->queryOnly ? b->rotation : b->body->GetAngle() * kRadToDeg;
}

bool PhysicsWorld::GetSteppedPose(BodyId id, Vec2& position, float& rotation) const {
  const BodyRecord* b = Body(id);
  if (!b || b->queryOnly || b->body->GetType() == b2_staticBody) return false;
  position = FromB2(b->body->GetPosition());
  rotation = b->body->GetAngle() * kRadToDeg;
  return true;
}

void PhysicsWorld::SetPose(BodyId id, Vec2 position, float rotation) {
  assert(!world_->IsLocked());
  if (Refuse(position, "position") || !std::isfinite(rotation)) return;
  BodyRecord* b = Body(id);
  if (!b) return;
  if (!b->queryOnly) {
    b->body->SetTransform(ToB2(position), rotation * kDegToRad);
    b->body->SetAwake(true);
    for (ColliderId id : b->colliders) {
      const ColliderRecord* c = Collider(id);
      if (!c) continue;
      for (std::size_t i = 0; i < c->treeProxies.size(); ++i) {
        const b2Fixture* f = c->fixtures[i];
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
        c->proxyTree->MoveProxy(c->treeProxies[i], box, b2Vec2_zero);
        GridOf(c->proxyTree).Move(c->treeProxies[i], box);
      }
    }
    return;
  }
  // A proxy stays put while its bounds hold the body: a shot's bounds reach `kShotLead` steps
  // of its travel ahead, so one flying at a steady speed is re-inserted every few steps rather
  // than whenever it leaves Box2D's fixed margin behind. A jump (a pooled shot fired again
  // elsewhere) is no travel: its bounds stay tight, instead of a jump long until the next move.
  const b2Vec2 travel = ToB2(position - b->position);
  b->position = position;
  b->rotation = rotation;
  b->unsettled = true;
  const b2Rot turn(rotation * kDegToRad);
  for (const BodyRecord::Proxy& p : b->proxies) {
    const b2AABB box = ProxyBox(p.center, p.radius, position, turn);
    const b2AABB& fat = queryTree_->GetFatAABB(p.proxy);
    if (fat.Contains(box)) continue;
    const bool jumped = !b2TestOverlap(box, fat);
    // Box2D leads the bounds by four times the displacement it is given.
    queryTree_->MoveProxy(p.proxy, box, jumped ? b2Vec2_zero : (kShotLead / 4.0f) * travel);
  }
}

void PhysicsWorld::Settle(const b2Fixture* f) const {
  const BodyRecord& b = bodies_[const_cast<b2Fixture*>(f)->GetBody()->GetUserData().pointer];
  if (!b.unsettled) return;
  b.unsettled = false;
  b.body->SetTransform(ToB2(b.position), b.rotation * kDegToRad);
}

Vec2 PhysicsWorld::GetVelocity(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b ? FromB2(b->body->GetLinearVelocity()) : Vec2{};
}

void PhysicsWorld::SetVelocity(BodyId id, Vec2 v) {
  if (Refuse(v, "velocity")) return;
  if (BodyRecord* b = Body(id)) b->body->SetLinearVelocity(ToB2(v));
}

void PhysicsWorld::AddForce(BodyId id, Vec2 force) {
  if (Refuse(force, "force")) return;
  if (BodyRecord* b = Body(id)) b->body->ApplyForceToCenter(ToB2(force), true);
}

void PhysicsWorld::AddImpulse(BodyId id, Vec2 impulse) {
  if (Refuse(impulse, "impulse")) return;
  if (BodyRecord* b = Body(id)) b->body->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

BodyType PhysicsWorld::GetType(BodyId id) const {
  const BodyRecord* b = Body(id);
  if (!b) return BodyType::Static;
  switch (b->body->GetType()) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    default: return BodyType::Dynamic;
  }
}

void PhysicsWorld::SetType(BodyId id, BodyType type) {
  assert(!world_->IsLocked());
  if (BodyRecord* b = Body(id)) {
    for (ColliderId c : b->colliders)
      if (const ColliderRecord* r = Collider(c)) CountCollider(*r, -1);
    b->body->SetType(ToB2(type));
    for (ColliderId c : b->colliders)
      if (const ColliderRecord* r = Collider(c)) CountCollider(*r, 1);
    RefreshTreeProxies(*b);
    ApplyMass(*b);
  }
}

float PhysicsWorld::GetGravityScale(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b ? b->body->GetGravityScale() : 0.0f;
}

void PhysicsWorld::SetGravityScale(BodyId id, float scale) {
  if (BodyRecord* b = Body(id)) {
    if (b->body->GetGravityScale() != scale) b->body->SetAwake(true);
    b->body->SetGravityScale(scale);
  }
}

float PhysicsWorld::GetLinearDrag(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b ? b->body->GetLinearDamping() : 0.0f;
}

void PhysicsWorld::SetLinearDrag(BodyId id, float drag) {
  if (BodyRecord* b = Body(id)) b->body->SetLinearDamping(drag);
}

float PhysicsWorld::GetMass(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b ? b->body->GetMass() : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  if (BodyRecord* b = Body(id)) {
    b->mass = mass;
    ApplyMass(*b);
  }
}

void PhysicsWorld::ApplyMass(BodyRecord& b) {
  if (b.body->GetType() != b2_dynamicBody) return;
  b.body->ResetMassData();
  if (b.mass <= 0) return;
  b2MassData md;
  b.body->GetMassData(&md);
  // Same shape, new density: inertia scales with the mass.
  if (md.mass > 0) md.I *= b.mass / md.mass;
  md.mass = b.mass;
  b.body->SetMassData(&md);
}

void PhysicsWorld::SetFixedRotation(BodyId id, bool fixed) {
  if (BodyRecord* b = Body(id)) b->body->SetFixedRotation(fixed);
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
  assert(!world_->IsLocked());
  BodyRecord* b = Body(id);
  if (!b) return;
  if (!b->queryOnly) {
    b->body->SetEnabled(enabled);
    RefreshTreeProxies(*b);
    return;
  }
  if (b->queryEnabled == enabled) return;
  b->queryEnabled = enabled;
  for (ColliderId c : b->colliders) {
    ColliderRecord* r = Collider(c);
    if (!r) continue;
    if (enabled)
      AddProxies(*r);
    else
      RemoveProxies(*r);
  }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
  const BodyRecord* b = Body(id);
  if (!b) return false;
  return b->queryOnly ? b->queryEnabled : b->body->IsEnabled();
}

bool PhysicsWorld::IsQueryOnly(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b && b->queryOnly;
}

bool PhysicsWorld::IsAwake(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b && b->body->IsAwake();
}

void PhysicsWorld::SetAwake(BodyId id, bool awake) {
  if (BodyRecord* b = Body(id)) b->body->SetAwake(awake);
}

void PhysicsWorld::SetOwner(BodyId id, std::uint64_t owner) {
  if (BodyRecord* b = Body(id)) b->owner = owner;
}

void PhysicsWorld::DropThrough(BodyId id, float seconds) {
  assert(!world_->IsLocked());
  BodyRecord* b = Body(id);
  if (!b) return;
  const bool was = b->dropTimer > 0;
  b->dropTimer = std::max(seconds, 0.0f);
  if (was != (b->dropTimer > 0)) Refilter(*b);
}

bool PhysicsWorld::IsDropping(BodyId id) const {
  const BodyRecord* b = Body(id);
  return b && b->dropTimer > 0;
}

void PhysicsWorld::Refilter(BodyRecord& b) {
  for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
    // Setting the filter also has Box2D test the fixture's pairs again.
    if (const ColliderRecord* c = Collider(ColliderOf(f))) {
      f->SetFilterData(FilterOf(settings_.collisions, c->def.layer));
    } else {
      f->Refilter();
    }
  }
  // A resting body sleeps; without a wake it would hang where its support vanished.
  b.body->SetAwake(true);
}

// --- colliders -------------------------------------------------------------------------------

ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDef& def) {
  assert(!world_->IsLocked() && "no colliders are made while the world steps");
  BodyRecord* b = Body(body);
  if (!b) return {};
  if (!BuildShapes(def, [](const b2Shape&) {})) return {};

  std::uint32_t index = AcquireSlot(colliders_, freeColliders_);
  ColliderRecord& c = colliders_[index];
  c.generation += 1;
  c.body = body;
  c.def = def;
  c.serial = nextSerial_++;
  c.fixtures.clear();
  CountCollider(c, 1);
  const ColliderId id{index, c.generation};
  b->colliders.push_back(id);
  BuildFixtures(id);
  return id;
}

bool PhysicsWorld::RenewCollider(ColliderId id, const ColliderDef& def) {
  assert(!world_->IsLocked());
  ColliderRecord* c = Collider(id);
  if (!c) return false;
  if (BodyRecord* b = Body(c->body); b && b->queryOnly && !c->def.enabled && !c->fixtures.empty() &&
                                     SameFixtures(c->def, def)) {
    // A disabled query-only collider kept its fixtures (see SetColliderEnabled): taken again
    // with the same geometry, it only needs its query proxies back.
    c->def = def;
    c->serial = nextSerial_++;
    if (c->def.enabled && HasProxies(*b)) AddProxies(*c);
    return true;
  }
  if (!BuildShapes(def, [](const b2Shape&) {})) return false;
  CountCollider(*c, -1);
  c->def = def;
  CountCollider(*c, 1);
  c->serial = nextSerial_++;
  BuildFixtures(id);
  return true;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
  assert(!world_->IsLocked());
  ColliderRecord* c = Collider(id);
  if (!c) return;
  CountCollider(*c, -1);
  DestroyFixtures(*c);
  if (BodyRecord* b = Body(c->body)) {
    std::erase(b->colliders, id);
    ApplyMass(*b);
  }
  c->serial = 0;
  freeColliders_.push_back(id.index);
}

void PhysicsWorld::DestroyFixtures(ColliderRecord& c) {
  RemoveProxies(c);
  RemoveTreeProxies(c);
  BodyRecord* b = Body(c.body);
  for (b2Fixture* f : c.fixtures) {
    if (b) b->body->DestroyFixture(f);
  }
  c.fixtures.clear();
}

void PhysicsWorld::BuildFixtures(ColliderId id) {
  ColliderRecord* c = Collider(id);
  BodyRecord* b = c ? Body(c->body) : nullptr;
  if (!b) return;
  DestroyFixtures(*c);
  if (c->def.enabled) {
    b2FixtureDef fd;
    fd.friction = c->def.material.friction;
    fd.restitution = c->def.material.bounciness;
    fd.density = c->def.density;
    fd.isSensor = c->def.isTrigger;
    fd.userData.pointer = id.index;
    fd.filter = FilterOf(settings_.collisions, c->def.layer);
    BuildShapes(c->def, [&](const b2Shape& s) {
      fd.shape = &s;
      c->fixtures.push_back(b->body->CreateFixture(&fd));
    });
    if (HasProxies(*b)) AddProxies(*c);
    if (b2DynamicTree* tree = TreeOf(*b)) AddTreeProxies(*c, *tree);
  }
  ApplyMass(*b);
}

void PhysicsWorld::AddProxies(ColliderRecord& c) {
  BodyRecord* b = Body(c.body);
  if (!b || !c.def.enabled || !c.proxies.empty()) return;
  const b2Rot turn(b->rotation * kDegToRad);
  for (b2Fixture* f : c.fixtures) {
    BodyRecord::Proxy p;
    BoundOf(*f->GetShape(), p.center, p.radius);
    p.proxy = queryTree_->CreateProxy(ProxyBox(p.center, p.radius, b->position, turn), f);
    c.proxies.push_back(p.proxy);
    b->proxies.push_back(p);
  }
}

void PhysicsWorld::RemoveProxies(ColliderRecord& c) {
  BodyRecord* b = Body(c.body);
  for (std::int32_t proxy : c.proxies) {
    queryTree_->DestroyProxy(proxy);
    if (b) std::erase_if(b->proxies, [proxy](const BodyRecord::Proxy& p) { return p.proxy == proxy; });
  }
  c.proxies.clear();
}

b2DynamicTree* PhysicsWorld::TreeOf(const BodyRecord& b) const {
  if (b.queryOnly || !b.body->IsEnabled()) return nullptr;
  return b.body->GetType() == b2_staticBody ? staticTree_.get() : movingTree_.get();
}

void PhysicsWorld::AddTreeProxies(ColliderRecord& c, b2DynamicTree& tree) {
  if (!c.treeProxies.empty()) return;
  c.proxyTree = &tree;
  for (b2Fixture* f : c.fixtures) {
    // The bounds Box2D's broad phase gives the fixture (every shape we build has one child).
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
    const std::int32_t proxy = tree.CreateProxy(box, f);
    c.treeProxies.push_back(proxy);
    GridOf(&tree).Add(proxy, f, box);
  }
}

void PhysicsWorld::RemoveTreeProxies(ColliderRecord& c) {
  for (std::int32_t proxy : c.treeProxies) {
    GridOf(c.proxyTree).Remove(proxy);
    c.proxyTree->DestroyProxy(proxy);
  }
  c.treeProxies.clear();
  c.proxyTree = nullptr;
}

void PhysicsWorld::RefreshTreeProxies(BodyRecord& b) {
  b2DynamicTree* tree = TreeOf(b);
  for (ColliderId id : b.colliders) {
    ColliderRecord* c = Collider(id);
    if (!c || (c->proxyTree == tree && !c->treeProxies.empty())) continue;
    if (c->proxyTree) RemoveTreeProxies(*c);
    if (tree) AddTreeProxies(*c, *tree);
  }
}

CellGrid& PhysicsWorld::GridOf(const b2DynamicTree* tree) const {
  return tree == staticTree_.get() ? *staticGrid_ : *movingGrid_;
}

void PhysicsWorld::MoveSimulatedProxies() {
  for (const BodyRecord& b : bodies_) {
    if (!b.body || b.queryOnly || b.body->GetType() == b2_staticBody || !b.body->IsEnabled()) continue;
    // A body the step put to sleep moved in it too, so sleepers are not skipped; an unmoved
    // proxy costs one containment test.
    const b2Transform& xf = b.body->GetTransform();
    const b2Vec2 travel = lastDt_ * b.body->GetLinearVelocity();
    for (ColliderId id : b.colliders) {
      const ColliderRecord& c = colliders_[id.index];
      for (std::size_t i = 0; i < c.treeProxies.size(); ++i) {
        b2AABB box;
        c.fixtures[i]->GetShape()->ComputeAABB(&box, xf, 0);
        movingTree_->MoveProxy(c.treeProxies[i], box, travel);
        movingGrid_->Move(c.treeProxies[i], box);
      }
    }
  }
}

void PhysicsWorld::CountCollider(const ColliderRecord& c, int delta) {
  const BodyRecord* b = Body(c.body);
  const LayerMask bit = LayerBit(c.def.layer);
  if (!b || bit == 0) return;  // a collider on no layer is never hit
  const bool moving = b->body->GetType() != b2_staticBody;
  std::array<std::uint32_t, kLayerCount>& counts = b->queryOnly ? queryOnlyCount_ : moving ? movingCount_ : staticCount_;
  LayerMask& layers = b->queryOnly ? queryOnlyLayers_ : moving ? movingLayers_ : staticLayers_;
  std::uint32_t& n = counts[static_cast<std::size_t>(c.def.layer)];
  n = static_cast<std::uint32_t>(static_cast<int>(n) + delta);
  layers = n > 0 ? layers | bit : layers & ~bit;
}

const ColliderDef* PhysicsWorld::GetColliderDef(ColliderId id) const {
  const ColliderRecord* c = Collider(id);
  return c ? &c->def : nullptr;
}

BodyId PhysicsWorld::GetBody(ColliderId id) const {
  const ColliderRecord* c = Collider(id);
  return c ? c->body : BodyId{};
}

std::uint64_t PhysicsWorld::GetSerial(ColliderId id) const {
  const ColliderRecord* c = Collider(id);
  return c ? c->serial : 0;
}

std::uint64_t PhysicsWorld::GetOwner(ColliderId id) const {
  const ColliderRecord* c = Collider(id);
  if (!c) return 0;
  if (c->def.owner != 0) return c->def.owner;
  const BodyRecord* b = Body(c->body);
  return b ? b->owner : 0;
}

bool PhysicsWorld::SetShape(ColliderId id, const ColliderShape& shape, Vec2 offset) {
  assert(!world_->IsLocked());
  ColliderRecord* c = Collider(id);
  if (!c) return false;
  ColliderDef def = c->def;
  def.shape = shape;
  def.offset = offset;
  if (!BuildShapes(def, [](const b2Shape&) {})) return false;
  c->def = std::move(def);
  BuildFixtures(id);
  return true;
}

void PhysicsWorld::SetScale(ColliderId id, Vec2 scale) {
  ColliderRecord* c = Collider(id);
  if (!c || c->def.scale == scale) return;
  c->def.scale = scale;
  BuildFixtures(id);
}

void PhysicsWorld::SetMaterial(ColliderId id, const PhysicsMaterial& m) {
  ColliderRecord* c = Collider(id);
  if (!c) return;
  c->def.material = m;
  for (b2Fixture* f : c->fixtures) {
    f->SetFriction(m.friction);
    f->SetRestitution(m.bounciness);
  }
  // Box2D mixes friction into a contact when it begins; touching contacts keep the old mix
  // unless told.
  BodyRecord* b = Body(c->body);
  if (!b) return;
  for (b2ContactEdge* e = b->body->GetContactList(); e; e = e->next) {
    b2Contact* k = e->contact;
    const bool mine = std::find(c->fixtures.begin(), c->fixtures.end(), k->GetFixtureA()) !=
                          c->fixtures.end() ||
                      std::find(c->fixtures.begin(), c->fixtures.end(), k->GetFixtureB()) !=
                          c->fixtures.end();
    if (!mine) continue;
    k->ResetFriction();
    k->ResetRestitution();
  }
  b->body->SetAwake(true);
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  ColliderRecord* c = Collider(id);
  if (!c || c->def.isTrigger == isTrigger) return;
  c->def.isTrigger = isTrigger;
  BuildFixtures(id);
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
  ColliderRecord* c = Collider(id);
  if (!c || c->def.layer == layer) return;
  CountCollider(*c, -1);
  c->def.layer = layer;
  CountCollider(*c, 1);
  if (BodyRecord* b = Body(c->body)) Refilter(*b);
}

void PhysicsWorld::SetExcludeLayers(ColliderId id, LayerMask layers) {
  ColliderRecord* c = Collider(id);
  if (!c || c->def.excludeLayers == layers) return;
  c->def.excludeLayers = layers;
  if (BodyRecord* b = Body(c->body)) Refilter(*b);
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  ColliderRecord* c = Collider(id);
  if (!c || c->def.enabled == enabled) return;
  c->def.enabled = enabled;
  BodyRecord* b = Body(c->body);
  if (b && b->queryOnly && (!enabled || !c->fixtures.empty())) {
    // A query-only body's fixtures are only the storage of its shapes, outside the simulation:
    // disabling takes just the query proxies away, so pooled shots parked and taken again keep
    // their fixtures.
    if (!enabled)
      RemoveProxies(*c);
    else if (HasProxies(*b))
      AddProxies(*c);
    return;
  }
  BuildFixtures(id);
}

bool PhysicsWorld::IsPlatform(const ColliderRecord& c) const {
  return platformLayer_ >= 0 && c.def.layer == platformLayer_ && !c.def.isTrigger;
}

bool PhysicsWorld::ShouldCollide(const ColliderRecord& a, const ColliderRecord& b) const {
  if (!settings_.collisions.Collides(a.def.layer, b.def.layer)) return false;
  if (MaskHas(a.def.excludeLayers, b.def.layer) || MaskHas(b.def.excludeLayers, a.def.layer)) {
    return false;
  }
  auto dropping = [&](const ColliderRecord& c) {
    const BodyRecord* r = Body(c.body);
    return r && r->dropTimer > 0;
  };
  if (IsPlatform(a) && !IsPlatform(b) && dropping(b)) return false;
  if (IsPlatform(b) && !IsPlatform(a) && dropping(a)) return false;
  return true;
}

// --- stepping --------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  assert(!world_->IsLocked());
  // Drops count down first, so a drop of 0.2 s lasts ten steps of 0.02 s.
  for (auto& b : bodies_) {
    if (!b.body || b.dropTimer <= 0) continue;
    b.dropTimer -= dt;
    if (b.dropTimer <= 1e-6f) {
      b.dropTimer = 0;
      Refilter(b);
    }
  }
  // Contacts report the speed at impact, before the step's impulses stop the bodies.
  for (auto& b : bodies_) {
    if (b.body) b.preStepVelocity = FromB2(b.body->GetLinearVelocity());
  }
  lastDt_ = dt;
  world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
  MoveSimulatedProxies();
  CollectTouching();
}

void PhysicsWorld::CollectTouching() {
  // One record per touching Box2D contact, in contact-list order; records of one pair are
  // merged below, the first giving the pair's sides and speed.
  std::size_t count = 0;
  for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
    b2Fixture* fa = k->GetFixtureA();
    b2Fixture* fb = k->GetFixtureB();
    const ColliderId ia = ColliderOf(fa), ib = ColliderOf(fb);
    const ColliderRecord* ra = Collider(ia);
    const ColliderRecord* rb = Collider(ib);
    if (!ra || !rb) continue;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    bool touching;
    if (trigger) {
      // Box2D does not update a contact whose bodies both sleep (or are static), so a trigger
      // placed over a resting body would never see it; test the overlap ourselves.
      touching = b2TestOverlap(fa->GetShape(), k->GetChildIndexA(), fb->GetShape(),
                               k->GetChildIndexB(), fa->GetBody()->GetTransform(),
                               fb->GetBody()->GetTransform());
    } else {
      touching = k->IsTouching() && k->IsEnabled();
    }
    if (!touching) continue;
    if (count == nowScratch_.size()) nowScratch_.emplace_back().touch.points.reserve(kPointsKept);
    KeyedTouch& r = nowScratch_[count];
    r.order = count++;
    const bool swap = rb->serial < ra->serial;
    r.key = swap ? PairKey{rb->serial, ra->serial} : PairKey{ra->serial, rb->serial};
    Touch& t = r.touch;
    t.trigger = trigger;
    t.a = swap ? ib : ia;
    t.b = swap ? ia : ib;
    t.points.clear();
    t.normal = {};
    t.relativeVelocity = {};
    r.hasNormal = false;
    if (trigger) continue;
    b2WorldManifold wm;
    k->GetWorldManifold(&wm);
    const int points = k->GetManifold()->pointCount;
    for (int i = 0; i < points; ++i) t.points.push_back(FromB2(wm.points[i]));
    if (points > 0) {
      t.normal = swap ? -FromB2(wm.normal) : FromB2(wm.normal);
      r.hasNormal = true;
    }
  }
  std::sort(nowScratch_.begin(), nowScratch_.begin() + static_cast<std::ptrdiff_t>(count),
            [](const KeyedTouch& x, const KeyedTouch& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
  // Merge each pair's records into its first, swapping rather than moving so that every
  // element keeps a point buffer.
  std::size_t pairs = 0;
  for (std::size_t r = 0; r < count; ++r) {
    if (pairs > 0 && nowScratch_[pairs - 1].key == nowScratch_[r].key) {
      Touch& into = nowScratch_[pairs - 1].touch;
      const KeyedTouch& more = nowScratch_[r];
      if (more.touch.trigger) continue;
      into.points.insert(into.points.end(), more.touch.points.begin(), more.touch.points.end());
      if (more.hasNormal) into.normal = more.touch.normal;
      continue;
    }
    if (pairs != r) std::swap(nowScratch_[pairs], nowScratch_[r]);
    Touch& t = nowScratch_[pairs++].touch;
    t.ownerA = GetOwner(t.a);
    t.ownerB = GetOwner(t.b);
    const BodyRecord* bodyA = Body(Collider(t.a)->body);
    const BodyRecord* bodyB = Body(Collider(t.b)->body);
    if (bodyA && bodyB) t.relativeVelocity = bodyB->preStepVelocity - bodyA->preStepVelocity;
  }

  std::size_t events = 0;
  auto emit = [&](ContactPhase phase, const Touch& t, bool withPoints) {
    if (events == events_.size()) events_.emplace_back().points.reserve(kPointsKept);
    ContactEvent& e = events_[events++];
    e.phase = phase;
    e.trigger = t.trigger;
    e.a = t.a;
    e.b = t.b;
    e.ownerA = t.ownerA;
    e.ownerB = t.ownerB;
    if (withPoints) {
      e.points.assign(t.points.begin(), t.points.end());
      e.normal = t.normal;
      e.relativeVelocity = t.relativeVelocity;
    } else {
      e.points.clear();
      e.normal = {};
      e.relativeVelocity = {};
    }
  };
  // Both lists are sorted by key: one merged walk gives events in pair order.
  std::size_t i = 0, j = 0;
  while (i < touchingCount_ || j < pairs) {
    if (j == pairs || (i < touchingCount_ && touching_[i].key < nowScratch_[j].key)) {
      emit(ContactPhase::Exit, touching_[i].touch, false);
      ++i;
    } else if (i == touchingCount_ || nowScratch_[j].key < touching_[i].key) {
      emit(ContactPhase::Enter, nowScratch_[j].touch, true);
      ++j;
    } else {
      emit(ContactPhase::Stay, nowScratch_[j].touch, true);
      ++i;
      ++j;
    }
  }
  eventCount_ = events;
  std::swap(touching_, nowScratch_);
  touchingCount_ = pairs;
}

void PhysicsWorld::EndTouching(ColliderId id, std::vector<ContactEvent>& out) {
  // Kept pairs close up in order; the ended ones go behind the count with their point buffers.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < touchingCount_; ++i) {
    const Touch& t = touching_[i].touch;
    if (t.a != id && t.b != id) {
      if (kept != i) std::swap(touching_[kept], touching_[i]);
      ++kept;
      continue;
    }
    ContactEvent& e = out.emplace_back();
    e.phase = ContactPhase::Exit;
    e.trigger = t.trigger;
    e.a = t.a;
    e.b = t.b;
    e.ownerA = t.ownerA;
    e.ownerB = t.ownerB;
  }
  touchingCount_ = kept;
}

// --- queries ---------------------------------------------------------------------------------

bool PhysicsWorld::Passes(const ColliderRecord& c, const QueryFilter& filter) const {
  return MaskHas(filter.layers, c.def.layer) && (filter.includeTriggers || !c.def.isTrigger);
}

void PhysicsWorld::CollectFixtures(const b2AABB& box, const QueryFilter& filter) const {
  // Reports a tree's fixtures as b2World::QueryAABB reports its own; `world` settles query-only
  // bodies first.
  struct TreeCollector {
    const b2DynamicTree& tree;
    std::vector<b2Fixture*>& into;
    const PhysicsWorld* world;
    bool QueryCallback(int32 proxy) {
      auto* f = static_cast<b2Fixture*>(tree.GetUserData(proxy));
      if (world) world->Settle(f);
      into.push_back(f);
      return true;
    }
  };
  fixtureScratch_.clear();
  if (MeetsStatic(filter.layers) &&
      !staticGrid_->Query(box, [this](b2Fixture* f) { fixtureScratch_.push_back(f); })) {
    TreeCollector ground{*staticTree_, fixtureScratch_, nullptr};
    staticTree_->Query(&ground, box);
  }
  if (MeetsMoving(filter.layers) &&
      !movingGrid_->Query(box, [this](b2Fixture* f) { fixtureScratch_.push_back(f); })) {
    TreeCollector simulated{*movingTree_, fixtureScratch_, nullptr};
    movingTree_->Query(&simulated, box);
  }
  if (!MeetsQueryOnly(filter)) return;
  TreeCollector queried{*queryTree_, fixtureScratch_, this};
  queryTree_->Query(&queried, box);
}

QueryHit PhysicsWorld::MakeHit(ColliderId id, const ColliderRecord& c) const {
  QueryHit h;
  h.collider = id;
  h.serial = c.serial;
  h.owner = GetOwner(id);
  return h;
}

void PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter,
                              std::vector<QueryHit>& hits) const {
  hits.clear();
  if (Refuse(origin, "ray origin") || Refuse(direction, "ray direction") || !std::isfinite(distance)) {
    return;
  }
  const Vec2 dir = Normalized(direction);
  if (filter.hitStartInside) {
    b2AABB box;
    box.lowerBound = ToB2(origin - Vec2{1e-4f, 1e-4f});
    box.upperBound = ToB2(origin + Vec2{1e-4f, 1e-4f});
    CollectFixtures(box, filter);
    for (b2Fixture* f : fixtureScratch_) {
      const ColliderId id = ColliderOf(f);
      const ColliderRecord* c = Collider(id);
      if (!c || !Passes(*c, filter) || !f->TestPoint(ToB2(origin))) continue;
      QueryHit h = MakeHit(id, *c);
      h.point = origin;
      h.normal = -dir;
      h.distance = 0;
      KeepNearest(hits, h);
    }
  }
  if (distance > 0 && dir.Length() > 0) {
    RayCollector<RayHit> rays(rayScratch_);
    // A tree's fixtures, reported as b2World::RayCast reports its own; `world` settles
    // query-only bodies first.
    struct TreeRays {
      const b2DynamicTree& tree;
      RayCollector<RayHit>& rays;
      const PhysicsWorld* world;
      float RayCastCallback(const b2RayCastInput& input, int32 proxy) {
        auto* f = static_cast<b2Fixture*>(tree.GetUserData(proxy));
        if (world) world->Settle(f);
        Test(f, input);
        return input.maxFraction;
      }
      void Test(b2Fixture* f, const b2RayCastInput& input) {
        b2RayCastOutput out;
        if (f->RayCast(&out, input, 0))
          rays.ReportFixture(f, (1.0f - out.fraction) * input.p1 + out.fraction * input.p2, out.normal, out.fraction);
      }
    };
    b2RayCastInput input;
    input.p1 = ToB2(origin);
    input.p2 = ToB2(origin + dir * distance);
    input.maxFraction = 1.0f;
    b2AABB span;
    span.lowerBound = b2Min(input.p1, input.p2);
    span.upperBound = b2Max(input.p1, input.p2);
    if (MeetsStatic(filter.layers)) {
      TreeRays ground{*staticTree_, rays, nullptr};
      if (!staticGrid_->Query(span, [&](b2Fixture* f) { ground.Test(f, input); })) staticTree_->RayCast(&ground, input);
    }
    if (MeetsMoving(filter.layers)) {
      TreeRays simulated{*movingTree_, rays, nullptr};
      if (!movingGrid_->Query(span, [&](b2Fixture* f) { simulated.Test(f, input); })) movingTree_->RayCast(&simulated, input);
    }
    if (MeetsQueryOnly(filter)) {
      TreeRays queried{*queryTree_, rays, this};
      queryTree_->RayCast(&queried, input);
    }
    for (const RayHit& r : rays.hits) {
      const ColliderId id = ColliderOf(r.fixture);
      const ColliderRecord* c = Collider(id);
      if (!c || !Passes(*c, filter)) continue;
      QueryHit h = MakeHit(id, *c);
      h.point = r.point;
      h.normal = r.normal;
      h.distance = r.fraction * distance;
      KeepNearest(hits, h);
    }
  }
  SortHits(hits);
}

std::optional<QueryHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                              const QueryFilter& filter) const {
  RaycastAll(origin, direction, distance, filter, hitScratch_);
  if (hitScratch_.empty()) return std::nullopt;
  return hitScratch_.front();
}

std::vector<QueryHit> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                               const QueryFilter& filter) const {
  std::vector<QueryHit> hits;
  RaycastAll(origin, direction, distance, filter, hits);
  return hits;
}

std::vector<QueryHit> PhysicsWorld::CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                  float distance,
                                                  const QueryFilter& filter) const {
  std::vector<QueryHit> hits;
  CircleCastAll(origin, radius, direction, distance, filter, hits);
  return hits;
}

void PhysicsWorld::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                 const QueryFilter& filter, std::vector<QueryHit>& hits) const {
  hits.clear();
  if (Refuse(origin, "cast origin") || Refuse(direction, "cast direction") ||
      !std::isfinite(distance) || !std::isfinite(radius)) {
    return;
  }
  SweepCircle(origin, radius, direction, distance, nullptr, filter, hits, nullptr);
}

void PhysicsWorld::SweepCircle(Vec2 origin, float radius, Vec2 direction, float distance, const Vec2* end,
                               const QueryFilter& filter, std::vector<QueryHit>& cast,
                               std::vector<QueryHit>* atEnd) const {
  cast.clear();
  if (atEnd) atEnd->clear();
  radius = std::max(radius, 0.0f);
  const Vec2 dir = Normalized(direction);
  const Vec2 travel = dir * std::max(distance, 0.0f);
  const Vec2 swept = origin + travel;
  // With an overlap at `end`, bounds holding both queries' own: the candidates of each come out
  // of them in the same order, and the exact tests drop the rest.
  Vec2 low{std::min(origin.x, swept.x), std::min(origin.y, swept.y)};
  Vec2 high{std::max(origin.x, swept.x), std::max(origin.y, swept.y)};
  if (end) {
    low = {std::min(low.x, end->x), std::min(low.y, end->y)};
    high = {std::max(high.x, end->x), std::max(high.y, end->y)};
  }
  b2AABB box;
  box.lowerBound = ToB2(Vec2{low.x - radius, low.y - radius});
  box.upperBound = ToB2(Vec2{high.x + radius, high.y + radius});
  CollectFixtures(box, filter);
  if (atEnd) atEnd->reserve(fixtureScratch_.size());
  for (b2Fixture* f : fixtureScratch_) {
    const ColliderId id = ColliderOf(f);
    const ColliderRecord* c = Collider(id);
    if (!c || !Passes(*c, filter)) continue;
    const int32 children = f->GetShape()->GetChildCount();
    for (int32 child = 0; child < children; ++child) {
      CastCircleOn(f, child, id, *c, origin, radius, dir, travel, cast);
      if (atEnd) OverlapCircleOn(f, child, id, *c, *end, radius, *atEnd);
    }
  }
  SortHits(cast);
  if (atEnd) SortHits(*atEnd);
}

void PhysicsWorld::CastCircleOn(const b2Fixture* f, int child, ColliderId id, const ColliderRecord& c, Vec2 origin,
                                float radius, Vec2 dir, Vec2 travel, std::vector<QueryHit>& hits) const {
  b2Vec2 closest;
  const float d = PointDistance(f, child, origin, closest);
  QueryHit h = MakeHit(id, c);
  if (d <= radius) {
    h.point = FromB2(closest);
    h.normal = d > 0 ? Normalized(origin - h.point) : -dir;
    h.distance = 0;
    KeepNearest(hits, h);
    return;
  }
  if (travel.Length() <= 0) return;
  b2CircleShape disc;
  disc.m_radius = radius;
  disc.m_p.SetZero();
  b2ShapeCastInput in;
  in.proxyA.Set(f->GetShape(), child);
  in.proxyB.Set(&disc, 0);
  in.transformA = f->GetBody()->GetTransform();
  in.transformB.Set(ToB2(origin), 0);
  in.translationB = ToB2(travel);
  b2ShapeCastOutput out;
  if (!b2ShapeCast(&out, &in)) return;
  h.point = FromB2(out.point);
  h.normal = FromB2(out.normal);
  if (Vec2::Dot(h.normal, dir) > 0) h.normal = -h.normal;
  h.distance = out.lambda * travel.Length();
  KeepNearest(hits, h);
}

// A circle about the centre overlaps exactly where the shape lies within its radius of the
// centre (the test b2TestOverlap makes, with its tolerance), so one distance answers both.
void PhysicsWorld::OverlapCircleOn(const b2Fixture* f, int child, ColliderId id, const ColliderRecord& c, Vec2 center,
                                   float radius, std::vector<QueryHit>& hits) const {
  b2Vec2 closest;
  const float distance = PointDistance(f, child, center, closest);
  if (distance >= radius + 10.0f * b2_epsilon) return;
  QueryHit h = MakeHit(id, c);
  h.distance = distance;
  h.point = FromB2(closest);
  h.normal = Normalized(center - h.point);
  KeepNearest(hits, h);
}

void PhysicsWorld::CircleCastAndOverlap(Vec2 origin, float radius, Vec2 direction, float distance, Vec2 end,
                                        const QueryFilter& filter, std::vector<QueryHit>& cast,
                                        std::vector<QueryHit>& atEnd) const {
  if (!Finite(origin) || !Finite(direction) || !std::isfinite(distance) || !std::isfinite(radius) || !Finite(end)) {
    // The two queries refuse their own inputs, each with its message.
    CircleCastAll(origin, radius, direction, distance, filter, cast);
    OverlapCircleAll(end, radius, filter, atEnd);
    return;
  }
  SweepCircle(origin, radius, direction, distance, &end, filter, cast, &atEnd);
}

void PhysicsWorld::CircleQueries(const std::vector<CircleQuery>& queries, std::vector<QueryHit>& hits,
                                 std::vector<CircleQueryRange>& ranges) const {
  hits.clear();
  ranges.clear();
  ranges.reserve(queries.size());
  for (const CircleQuery& q : queries) {
    batchCastScratch_.clear();
    if (q.sweep) {
      const Vec2 path = q.end - q.origin;
      CircleCastAndOverlap(q.origin, q.radius, path, path.Length(), q.end, q.filter, batchCastScratch_, batchEndScratch_);
    } else {
      OverlapCircleAll(q.end, q.radius, q.filter, batchEndScratch_);
    }
    CircleQueryRange r;
    r.begin = static_cast<std::uint32_t>(hits.size());
    hits.insert(hits.end(), batchCastScratch_.begin(), batchCastScratch_.end());
    r.split = static_cast<std::uint32_t>(hits.size());
    hits.insert(hits.end(), batchEndScratch_.begin(), batchEndScratch_.end());
    r.end = static_cast<std::uint32_t>(hits.size());
    ranges.push_back(r);
  }
}

void PhysicsWorld::Overlap(const void* shapePtr, Vec2 center, const QueryFilter& filter,
                           std::vector<QueryHit>& hits) const {
  hits.clear();
  const auto* shape = static_cast<const b2Shape*>(shapePtr);
  if (Refuse(center, "query centre")) return;
  b2Transform xf;
  xf.SetIdentity();
  b2AABB box;
  shape->ComputeAABB(&box, xf, 0);
  CollectFixtures(box, filter);
  hits.reserve(fixtureScratch_.size());  // at most one hit per fixture's collider: one allocation
  const bool circle = shape->GetType() == b2Shape::e_circle && static_cast<const b2CircleShape*>(shape)->m_p == ToB2(center);
  for (b2Fixture* f : fixtureScratch_) {
    const ColliderId id = ColliderOf(f);
    const ColliderRecord* c = Collider(id);
    if (!c || !Passes(*c, filter)) continue;
    const int32 children = f->GetShape()->GetChildCount();
    for (int32 child = 0; child < children; ++child) {
      if (circle) {
        OverlapCircleOn(f, child, id, *c, center, shape->m_radius, hits);
        continue;
      }
      if (!b2TestOverlap(shape, 0, f->GetShape(), child, xf, f->GetBody()->GetTransform())) continue;
      b2Vec2 closest;
      const float distance = PointDistance(f, child, center, closest);
      QueryHit h = MakeHit(id, *c);
      h.distance = distance;
      h.point = FromB2(closest);
      h.normal = Normalized(center - h.point);
      KeepNearest(hits, h);
    }
  }
  SortHits(hits);
}

std::vector<QueryHit> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius,
                                                     const QueryFilter& filter) const {
  std::vector<QueryHit> hits;
  OverlapCircleAll(center, radius, filter, hits);
  return hits;
}

void PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, const QueryFilter& filter,
                                    std::vector<QueryHit>& hits) const {
  hits.clear();
  if (!std::isfinite(radius)) return;
  b2CircleShape s;
  s.m_p = ToB2(center);
  s.m_radius = std::max(radius, 0.0f);
  Overlap(&s, center, filter, hits);
}

namespace {

// The query box as Box2D takes it; false for a size or angle that is no box.
bool QueryBox(Vec2 center, Vec2 size, float angle, b2PolygonShape& s) {
  if (!(size.x > 0 && size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
      !std::isfinite(angle)) {
    return false;
  }
  s.SetAsBox(size.x * 0.5f, size.y * 0.5f, ToB2(center), angle * kDegToRad);
  // Box2D pads polygons with a skin; a query box is meant exactly as given.
  s.m_radius = 0;
  return true;
}

}  // namespace

std::vector<QueryHit> PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                                  const QueryFilter& filter) const {
  std::vector<QueryHit> hits;
  OverlapBoxAll(center, size, angle, filter, hits);
  return hits;
}

void PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                                 std::vector<QueryHit>& hits) const {
  hits.clear();
  b2PolygonShape s;
  if (QueryBox(center, size, angle, s)) Overlap(&s, center, filter, hits);
}

bool PhysicsWorld::AnyOverlapBoxImpl(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                                     bool (*accept)(void*, std::uint64_t), void* context) const {
  b2PolygonShape s;
  if (!QueryBox(center, size, angle, s) || Refuse(center, "query centre")) return false;
  b2Transform xf;
  xf.SetIdentity();
  b2AABB box;
  s.ComputeAABB(&box, xf, 0);
  CollectFixtures(box, filter);
  for (b2Fixture* f : fixtureScratch_) {
    const ColliderId id = ColliderOf(f);
    const ColliderRecord* c = Collider(id);
    if (!c || !Passes(*c, filter)) continue;
    const int32 children = f->GetShape()->GetChildCount();
    for (int32 child = 0; child < children; ++child) {
      if (!b2TestOverlap(&s, 0, f->GetShape(), child, xf, f->GetBody()->GetTransform())) continue;
      if (accept(context, GetOwner(id))) return true;
      break;  // one answer per collider, as the lists give
    }
  }
  return false;
}

std::vector<QueryHit> PhysicsWorld::OverlapPointAll(Vec2 point, const QueryFilter& filter) const {
  return OverlapCircleAll(point, 0.0f, filter);
}

std::optional<QueryHit> PhysicsWorld::OverlapCircle(Vec2 center, float radius,
                                                    const QueryFilter& filter) const {
  OverlapCircleAll(center, radius, filter, hitScratch_);
  if (hitScratch_.empty()) return std::nullopt;
  return hitScratch_.front();
}

std::optional<QueryHit> PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angle,
                                                 const QueryFilter& filter) const {
  OverlapBoxAll(center, size, angle, filter, hitScratch_);
  if (hitScratch_.empty()) return std::nullopt;
  return hitScratch_.front();
}

std::optional<QueryHit> PhysicsWorld::OverlapPoint(Vec2 point, const QueryFilter& filter) const {
  return OverlapCircle(point, 0.0f, filter);
}

std::optional<Vec2> PhysicsWorld::ClosestPoint(ColliderId id, Vec2 point) const {
  const ColliderRecord* c = Collider(id);
  if (!c || !c->def.enabled) return std::nullopt;
  std::optional<Vec2> best;
  float bestDistance = 0;
  for (const b2Fixture* f : c->fixtures) {
    Settle(f);
    const int32 children = f->GetShape()->GetChildCount();
    for (int32 child = 0; child < children; ++child) {
      b2Vec2 closest;
      const float d = PointDistance(f, child, point, closest);
      if (!best || d < bestDistance) {
        best = FromB2(closest);
        bestDistance = d;
      }
    }
  }
  return best;
}

}  // namespace engine::physics
