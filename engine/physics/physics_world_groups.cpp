// Circle queries of one batch that lie near each other share a walk of Box2D's tree.
//
// A walk reports, in one fixed order, every leaf whose fat bounds meet the query's box (a
// leaf's ancestors hold its bounds, so none is pruned before it). Walking once with bounds that
// hold a whole group's boxes and keeping, for each box, the leaves whose fat bounds meet it
// therefore gives each circle the same fixtures in the same order as its own walk: the answers
// do not change, only the walks are fewer.
#include <algorithm>
#include <cmath>

#include <box2d/b2_broad_phase.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "engine/physics/physics_world.h"

namespace engine::physics {

namespace {

// Side of the cells circles are grouped by (units). A wider group walks the tree fewer times,
// and each of its circles then looks through more fixtures: in the reference fight and the shot
// benchmark 8 to 16 cost least, 2 and 64 clearly more.
constexpr float kCell = 12.0f;

// Room left around a circle's own box, so that the box its query makes (from the same numbers
// by another road) stays inside its group's bounds.
float Slack(Vec2 a, Vec2 b) {
  return 0.01f + 1e-4f * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y));
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Circles are sorted by one number: the cell's column and row (20 bits each, so cells within
// about six million units of the origin) over the circle's place in the batch (24 bits).
constexpr std::int32_t kCellBits = 20;
constexpr float kCellReach = static_cast<float>(1 << (kCellBits - 1)) - 1.0f;
constexpr std::uint64_t kQueryMask = (std::uint64_t{1} << 24) - 1;

// The cell of a coordinate, rounded down on both sides of 0, moved to start at 0.
std::uint64_t CellOf(float v) {
  const float scaled = v * (1.0f / kCell);
  std::int32_t c = static_cast<std::int32_t>(scaled);
  if (static_cast<float>(c) > scaled) --c;
  return static_cast<std::uint64_t>(c + (1 << (kCellBits - 1)));
}

}  // namespace

void PhysicsWorld::GroupCircles(const std::vector<CircleQuery>& queries) const {
  groupOf_.assign(queries.size(), kNoGroup);
  // Past this many circles the batch is answered one circle at a time.
  if (queries.size() > kQueryMask) return;
  groupKeys_.clear();
  groupBounds_.resize(queries.size());
  for (std::uint32_t i = 0; i < queries.size(); ++i) {
    const CircleQuery& q = queries[i];
    // Ground-only circles walk the static tree, and cells far out of range are no cells.
    if (!MeetsMoving(q.filter.layers) || !Finite(q.origin) || !Finite(q.end) || !std::isfinite(q.radius)) continue;
    const float reach = std::max(q.radius, 0.0f) + Slack(q.origin, q.end);
    const Vec2 from = q.sweep ? q.origin : q.end;
    const Vec2 lower{std::min(from.x, q.end.x) - reach, std::min(from.y, q.end.y) - reach};
    const Vec2 upper{std::max(from.x, q.end.x) + reach, std::max(from.y, q.end.y) + reach};
    const Vec2 centre = (lower + upper) * 0.5f;
    if (!(std::fabs(centre.x) < kCellReach * kCell && std::fabs(centre.y) < kCellReach * kCell)) continue;
    groupBounds_[i] = {lower, upper};
    groupKeys_.push_back((CellOf(centre.x) << (24 + kCellBits)) | (CellOf(centre.y) << 24) | i);
  }
  std::sort(groupKeys_.begin(), groupKeys_.end());
  groups_.clear();
  groupFixtures_.clear();
  const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
  struct Gather {
    const b2BroadPhase& broadPhase;
    std::vector<GroupedFixture>& into;
    bool QueryCallback(int32 proxyId) {
      const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
      const b2AABB& fat = broadPhase.GetFatAABB(proxyId);
      into.push_back({proxy->fixture, {fat.lowerBound.x, fat.lowerBound.y}, {fat.upperBound.x, fat.upperBound.y}});
      return true;
    }
  };
  for (std::size_t at = 0; at < groupKeys_.size();) {
    const std::uint64_t cell = groupKeys_[at] >> 24;
    std::size_t end = at + 1;
    while (end < groupKeys_.size() && groupKeys_[end] >> 24 == cell) ++end;
    // A circle alone in its cell walks the tree itself.
    if (end - at > 1) {
      CircleGroup group;
      group.lower = groupBounds_[groupKeys_[at] & kQueryMask].first;
      group.upper = groupBounds_[groupKeys_[at] & kQueryMask].second;
      for (std::size_t k = at; k < end; ++k) {
        const std::size_t query = groupKeys_[k] & kQueryMask;
        const auto& [lower, upper] = groupBounds_[query];
        group.lower = {std::min(group.lower.x, lower.x), std::min(group.lower.y, lower.y)};
        group.upper = {std::max(group.upper.x, upper.x), std::max(group.upper.y, upper.y)};
        groupOf_[query] = static_cast<std::uint32_t>(groups_.size());
      }
      b2AABB box;
      box.lowerBound.Set(group.lower.x, group.lower.y);
      box.upperBound.Set(group.upper.x, group.upper.y);
      group.begin = static_cast<std::uint32_t>(groupFixtures_.size());
      Gather gather{broadPhase, groupFixtures_};
      broadPhase.Query(&gather, box);
      group.end = static_cast<std::uint32_t>(groupFixtures_.size());
      groups_.push_back(group);
    }
    at = end;
  }
}

bool PhysicsWorld::CollectFromGroup(const b2AABB& box) const {
  const CircleGroup* group = chosenGroup_;
  // Written so that a box with a NaN in it is never inside.
  if (!group || !(box.lowerBound.x >= group->lower.x && box.lowerBound.y >= group->lower.y &&
                  box.upperBound.x <= group->upper.x && box.upperBound.y <= group->upper.y))
    return false;
  fixtureScratch_.clear();
  for (std::uint32_t i = group->begin; i < group->end; ++i) {
    const GroupedFixture& g = groupFixtures_[i];
    b2AABB fat;
    fat.lowerBound.Set(g.lower.x, g.lower.y);
    fat.upperBound.Set(g.upper.x, g.upper.y);
    // The test the tree's walk makes at a leaf.
    if (b2TestOverlap(fat, box)) fixtureScratch_.push_back(g.fixture);
  }
  return true;
}

}  // namespace engine::physics
