/*
 * Shifts the graph by the target's offset in cells once the larger axis distance exceeds
 * recentreDistance: at 4, an offset of (5, 1) moves it and (4, 4) does not.
 */
#include "engine/nav/graph_mover.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/game_object.h"

namespace engine::nav {

void GraphMover::FixedUpdate() {
  GridGraph* g = graph.Get();
  const GameObject* t = target.Get();
  if (!g || !t) return;
  const Vec3 at = t->Position();
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  const Cell want = tilemap::WorldToCell(at.x, at.y);
  const Cell now = tilemap::WorldToCell(g->center.x, g->center.y);
  const int dx = want.x - now.x, dy = want.y - now.y;
  if (std::max(std::abs(dx), std::abs(dy)) > recentreDistance) g->MoveBy(dx, dy);
}

}  // namespace engine::nav
