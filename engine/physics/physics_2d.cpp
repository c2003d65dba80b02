/*
 * Answers physics queries for the current World by running them on its PhysicsWorld and turning
 * raw hits, which carry an owner tag, into hits that carry a collider handle. Hits with no
 * collider component behind the tag are dropped on the way. Single-answer queries go through
 * FirstHit and those that fill a caller's list mostly through Fill; both borrow a raw-hit buffer
 * from the service and give it back afterwards. Overloads that take layers wrap them in a filter,
 * and those that return a vector mostly forward to the form with an `out` parameter.
 */
#include "engine/physics/physics_2d.h"

#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_service.h"

namespace engine::physics {
namespace {

PhysicsService& CurrentService() {
  World* w = World::Current();
  assert(w && "physics queries need a current World");
  return PhysicsService::Of(*w);
}

PhysicsWorld& Current() { return CurrentService().world(); }

// Sets just the layers; the filter's other fields keep their QueryFilter defaults.
QueryFilter Mask(LayerMask layers) {
  QueryFilter f;
  f.layers = layers;
  return f;
}

// The hit's collider as a handle, or the null handle when no collider component is behind the
// owner tag. ColliderOf has checked the type, so the handle is made from the tag without a
// second cast.
Handle<Collider2D> ColliderHandleOf(std::uint64_t owner) {
  if (!PhysicsService::ColliderOf(owner)) return {};
  // The low half of the tag is the handle's first argument and the high half its second:
  // 0x0000000200000005 gives (5, 2).
  return Handle<Collider2D>(static_cast<std::uint32_t>(owner & 0xffffffffu), static_cast<std::uint32_t>(owner >> 32));
}

void Convert(const std::vector<QueryHit>& hits, std::vector<RaycastHit2D>& out) {
  // Clearing keeps the capacity of the caller's vector. The order of the raw hits is preserved,
  // but `out` can end up shorter than `hits`.
  out.clear();
  out.reserve(hits.size());
  for (const QueryHit& h : hits)
    if (const Handle<Collider2D> c = ColliderHandleOf(h.owner); c != Handle<Collider2D>())
      out.push_back({c, h.point, h.normal, h.distance});
}

std::vector<RaycastHit2D> Convert(const std::vector<QueryHit>& hits) {
  std::vector<RaycastHit2D> out;
  Convert(hits, out);
  return out;
}

}  // namespace

// The first hit whose collider still has its component, from the service's kept buffer:
// `query(world, hits)` fills the raw list. No allocation once the buffer has grown.
template <class Query>
std::optional<RaycastHit2D> Physics2D::FirstHit(Query&& query) {
  PhysicsService& service = CurrentService();
  // The buffer is moved out for the length of the query, which leaves the service's member empty.
  // A query nested inside this one would then grow a buffer of its own instead of overwriting
  // these hits.
  std::vector<QueryHit> hits = std::move(service.hitScratch_);
  // On entry `hits` still holds what the last query left there, so `query` has to replace the
  // contents, not append to them.
  query(service.world(), hits);
  std::optional<RaycastHit2D> first;
  // The raw list is sorted by distance, so the first hit with a component is the nearest valid
  // one: with hits at 1, 2 and 3 and no component behind the first, the answer is the one at 2.
  for (const QueryHit& h : hits)
    if (const Handle<Collider2D> c = ColliderHandleOf(h.owner); c != Handle<Collider2D>()) {
      first = RaycastHit2D{c, h.point, h.normal, h.distance};
      break;
    }
  // Moving the vector back returns its grown capacity to the service; without this the next query
  // would start from an empty buffer and allocate again.
  service.hitScratch_ = std::move(hits);
  return first;
}

// `query(world, hits)` into `out`, through the service's kept buffer of raw hits.
template <class Query>
void Physics2D::Fill(Query&& query, std::vector<RaycastHit2D>& out) {
  PhysicsService& service = CurrentService();
  std::vector<QueryHit> hits = std::move(service.hitScratch_);
  query(service.world(), hits);
  // Conversion copies what it needs into `out`, so nothing there refers to the raw buffer once it
  // goes back to the service.
  Convert(hits, out);
  service.hitScratch_ = std::move(hits);
}

GameObject* RaycastHit2D::gameObject() const {
  const Collider2D* c = collider.Get();
  return c ? &c->gameObject() : nullptr;
}

std::optional<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                               LayerMask layers) {
  return Raycast(origin, direction, distance, Mask(layers));
}

std::optional<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                               const QueryFilter& filter) {
  // All hits, not just Box2D's nearest, so that a collider without a component behind it
  // cannot hide the next one.
  return FirstHit([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) {
    w.RaycastAll(origin, direction, distance, filter, hits);
  });
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                LayerMask layers) {
  return RaycastAll(origin, direction, distance, Mask(layers));
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                const QueryFilter& filter) {
  // A new vector on each call, so this form allocates whenever something is hit; callers that
  // query often can pass their own `out`.
  std::vector<RaycastHit2D> out;
  RaycastAll(origin, direction, distance, filter, out);
  return out;
}

void Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter,
                           std::vector<RaycastHit2D>& out) {
  // The lambda may capture the parameters by reference because Fill runs it before returning and
  // does not store it.
  Fill([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) { w.RaycastAll(origin, direction, distance, filter, hits); },
       out);
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                   float distance, LayerMask layers) {
  return CircleCastAll(origin, radius, direction, distance, Mask(layers));
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                   float distance, const QueryFilter& filter) {
  std::vector<RaycastHit2D> out;
  CircleCastAll(origin, radius, direction, distance, filter, out);
  return out;
}

std::vector<RaycastHit2D> Physics2D::OverlapCircleAll(Vec2 center, float radius, LayerMask layers) {
  return OverlapCircleAll(center, radius, Mask(layers));
}

std::vector<RaycastHit2D> Physics2D::OverlapCircleAll(Vec2 center, float radius,
                                                      const QueryFilter& filter) {
  std::vector<RaycastHit2D> out;
  OverlapCircleAll(center, radius, filter, out);
  return out;
}

void Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                              const QueryFilter& filter, std::vector<RaycastHit2D>& out) {
  Fill([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) {
    w.CircleCastAll(origin, radius, direction, distance, filter, hits);
  }, out);
}

void Physics2D::OverlapCircleAll(Vec2 center, float radius, const QueryFilter& filter,
                                 std::vector<RaycastHit2D>& out) {
  Fill([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) { w.OverlapCircleAll(center, radius, filter, hits); },
       out);
}

void Physics2D::CircleCastAndOverlap(Vec2 origin, float radius, Vec2 direction, float distance, Vec2 end,
                                     const QueryFilter& filter, std::vector<RaycastHit2D>& cast,
                                     std::vector<RaycastHit2D>& atEnd) {
  PhysicsService& service = CurrentService();
  std::vector<QueryHit> castHits = std::move(service.hitScratch_);
  // Both raw lists are alive at the same time, so the second needs a buffer separate from
  // `hitScratch_`.
  std::vector<QueryHit> endHits = std::move(service.endHitScratch_);
  service.world().CircleCastAndOverlap(origin, radius, direction, distance, end, filter, castHits, endHits);
  Convert(castHits, cast);
  Convert(endHits, atEnd);
  service.hitScratch_ = std::move(castHits);
  service.endHitScratch_ = std::move(endHits);
}

void Physics2D::CircleQueries(const std::vector<CircleQuery>& queries, std::vector<RaycastHit2D>& hits,
                              std::vector<CircleQueryRange>& ranges) {
  PhysicsService& service = CurrentService();
  std::vector<QueryHit> raw = std::move(service.hitScratch_);
  // The ranges come back as indices into `raw`. They have to be rewritten below, because dropping
  // a hit shifts the ones after it.
  service.world().CircleQueries(queries, raw, ranges);
  // The ranges close up over the hits whose collider has no component behind it any more.
  hits.clear();
  // Hits are dropped but never added, so room for the raw count is enough and the list cannot
  // reallocate while it is filled.
  hits.reserve(raw.size());
  // Appends the valid hits of raw[from, to) and returns the new size of `hits`, which is the end
  // of that stretch in the converted list.
  const auto keep = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t i = from; i < to; ++i)
      if (const Handle<Collider2D> c = ColliderHandleOf(raw[i].owner); c != Handle<Collider2D>())
        hits.push_back({c, raw[i].point, raw[i].normal, raw[i].distance});
    return static_cast<std::uint32_t>(hits.size());
  };
  for (CircleQueryRange& r : ranges) {
    // A copy of the old bounds, since `r.split` is overwritten while its raw value is still needed
    // to find the second stretch.
    const CircleQueryRange from = r;
    r.begin = static_cast<std::uint32_t>(hits.size());
    // The two calls must run in this order, as each appends to `hits` and the second stretch has
    // to follow the first. With raw hits 1 and 3 dropped, the range 0, 2, 5 becomes 0, 1, 3, and a
    // following range 5, 6, 6 becomes 3, 4, 4.
    r.split = keep(from.begin, from.split);
    r.end = keep(from.split, from.end);
  }
  service.hitScratch_ = std::move(raw);
}

std::optional<RaycastHit2D> Physics2D::OverlapCircle(Vec2 center, float radius, LayerMask layers) {
  return FirstHit([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) {
    w.OverlapCircleAll(center, radius, Mask(layers), hits);
  });
}

std::vector<RaycastHit2D> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                                   LayerMask layers) {
  std::vector<RaycastHit2D> out;
  OverlapBoxAll(center, size, angle, Mask(layers), out);
  return out;
}

void Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                              std::vector<RaycastHit2D>& out) {
  Fill([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) { w.OverlapBoxAll(center, size, angle, filter, hits); },
       out);
}

bool Physics2D::AnyOverlapBoxImpl(Vec2 center, Vec2 size, float angle, const QueryFilter& filter,
                                  bool (*accept)(void*, const Collider2D&), void* context) {
  // The caller's `accept` arrives as a plain function pointer and a context pointer, which lets
  // this body stay out of the header's template. The context points at the caller's own object, so
  // it is good for the length of this call.
  return Current().AnyOverlapBox(center, size, angle, filter, [&](std::uint64_t owner) {
    const Collider2D* c = PhysicsService::ColliderOf(owner);
    // The null test comes first: a tag without a component counts as not accepted, and `accept` is
    // not called for it.
    return c && accept(context, *c);
  });
}

std::optional<RaycastHit2D> Physics2D::OverlapBox(Vec2 center, Vec2 size, float angle,
                                                  LayerMask layers) {
  return FirstHit([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) {
    w.OverlapBoxAll(center, size, angle, Mask(layers), hits);
  });
}

std::vector<RaycastHit2D> Physics2D::OverlapPointAll(Vec2 point, LayerMask layers) {
  // Converts the list the world returns instead of borrowing the service's buffer, unlike the
  // queries that go through Fill.
  return Convert(Current().OverlapPointAll(point, Mask(layers)));
}

std::optional<RaycastHit2D> Physics2D::OverlapPoint(Vec2 point, LayerMask layers) {
  return FirstHit([&](const PhysicsWorld& w, std::vector<QueryHit>& hits) {
    // A point is asked for as a circle of radius 0, since that query can fill the kept buffer
    // FirstHit passes in.
    w.OverlapCircleAll(point, 0.0f, Mask(layers), hits);
  });
}

Vec2 Physics2D::ClosestPoint(Vec2 point, const Collider2D& collider) {
  return collider.ClosestPoint(point);
}

void Physics2D::SyncTransforms() {
  World* w = World::Current();
  assert(w && "physics queries need a current World");
  // The queries above do not call this themselves, so a caller that has just moved transforms
  // calls it before querying.
  PhysicsService::Of(*w).SyncTransforms();
}

}  // namespace engine::physics
