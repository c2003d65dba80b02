/*
 * Holds timed lines in one list per World: adding stamps an end on the game clock, and the frame's
 * end drops those past it.
 */
#include "game/core/debug_lines.h"

#include <algorithm>

namespace game {

DebugLines& DebugLines::Of(engine::World& world) {
  if (auto* s = world.FindService<DebugLines>()) return *s;
  return world.AddService<DebugLines>(world);
}

void DebugLines::Add(engine::Vec3 from, engine::Vec3 to, engine::Color color, float duration) {
  // A negative duration counts as 0, and such a line still shows while the clock reads the same
  // time.
  lines_.push_back({from, to, color, world_.time().time + std::max(0.0f, duration)});
}

std::vector<DebugLines::Line> DebugLines::Active(double now) const {
  std::vector<Line> out;
  for (const Line& l : lines_)
    if (l.until >= now) out.push_back(l);
  return out;
}

void DebugLines::EndFrame() {
  const double now = world_.time().time;
  std::erase_if(lines_, [now](const Line& l) { return l.until < now; });
}

}  // namespace game
