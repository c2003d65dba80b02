/*
 * Builds a walkability grid from solid tiles and physics obstacles. Scan tests every cell into
 * blocked_, and ApplyClearance derives walkable_ from it; MoveBy keeps the overlapping part of
 * blocked_ and tests only the new cells. Both arrays are row by row from origin_, with the sizes
 * w_ and h_ fixed by the last Scan. revision_ rises after each rebuild.
 */
#include "engine/nav/grid_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_service.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_service.h"
#include "engine/tilemap/tilemap.h"

namespace engine::nav {

// A tile map as it is placed in the world, for the length of one scan.
struct GridGraph::Source {
  const tilemap::TileMap* map;
  Vec2 offset;
};

void GridGraph::Awake() {
  if (NavService* service = NavService::Find(world()))
    service->Add(HandleAs<GridGraph>());
  else
    LogError("[Nav] {}: the World has no NavService; paths never use this graph", gameObject().Path());
  Scan();
}

std::vector<GridGraph::Source> GridGraph::Sources() const {
  std::vector<Source> out;
  for (const tilemap::Tilemap* t : world().FindObjectsOfType<tilemap::Tilemap>())
    out.push_back({&t->map, t->gameObject().Position().xy()});
  return out;
}

bool GridGraph::Blocked(Cell c, const std::vector<Source>& sources) const {
  // Tests the cell's centre, shifted into each map's own space by its offset.
  const float x = c.x + 0.5f, y = c.y + 0.5f;
  for (const Source& s : sources)
    if (s.map->HasAny(tilemap::TileLayerKind::Solid, tilemap::WorldToCell(x - s.offset.x, y - s.offset.y)))
      return true;
  if (obstacleLayers != 0 && physics::PhysicsService::Find(world())) {
    // A little inside the cell (past the colliders' skin), so a collider that only touches its
    // edge leaves it free.
    for (const auto& hit : physics::Physics2D::OverlapBoxAll({x, y}, {0.9f, 0.9f}, 0, obstacleLayers)) {
      const physics::Collider2D* collider = hit.collider.Get();
      if (collider && !collider->isTrigger) return true;
    }
  }
  return false;
}

void GridGraph::Scan() {
  // The size and origin come first because CellAt and the array layout depend on them.
  w_ = std::max(1, width);
  h_ = std::max(1, height);
  origin_ = tilemap::WorldToCell(center.x - w_ * 0.5f, center.y - h_ * 0.5f);
  const auto sources = Sources();
  blocked_.assign(std::size_t(w_) * h_, 0);
  for (int i = 0; i < w_ * h_; ++i) blocked_[i] = Blocked(CellAt(i), sources);
  ApplyClearance();
  ++revision_;
}

void GridGraph::MoveBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // Moved before a possible Scan, which derives the origin from the centre.
  center.x += dx;
  center.y += dy;
  // Without overlap nothing can be reused, and after a size change the old row length no longer
  // fits.
  if (std::abs(dx) >= w_ || std::abs(dy) >= h_ || w_ != std::max(1, width) || h_ != std::max(1, height)) {
    Scan();
    return;
  }
  const Cell old = origin_;
  origin_ = {origin_.x + dx, origin_.y + dy};
  const auto sources = Sources();
  std::vector<std::uint8_t> moved(blocked_.size());
  for (int i = 0; i < w_ * h_; ++i) {
    const Cell c = CellAt(i);
    const int ox = c.x - old.x, oy = c.y - old.y;
    // With w_ 10 and dx 3, new column 0 copies old column 3, while columns 7 to 9 fall outside and
    // are tested. Copied cells are not tested again, so obstacles that changed there show only
    // after a Scan.
    moved[i] = ox >= 0 && oy >= 0 && ox < w_ && oy < h_ ? blocked_[oy * w_ + ox] : Blocked(c, sources);
  }
  blocked_ = std::move(moved);
  ApplyClearance();
  ++revision_;
}

void GridGraph::ApplyClearance() {
  const int n = std::max(0, clearance);
  walkable_.assign(blocked_.size(), 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      // Cells beyond the grid count as blocked: with clearance 1 the outermost ring is never
      // walkable. This check also keeps the index below in range.
      bool free = x - n >= 0 && y - n >= 0 && x + n < w_ && y + n < h_;
      for (int j = y - n; free && j <= y + n; ++j)
        for (int i = x - n; free && i <= x + n; ++i) free = !blocked_[j * w_ + i];
      walkable_[y * w_ + x] = free;
    }
}

}  // namespace engine::nav
