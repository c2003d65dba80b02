#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::nav {

/// The answer to a path request: the waypoints from the start's cell to the end point, or an
/// error saying why there is none.
struct Path {
  /// Empty on success; otherwise the reason ("no route", "the end is blocked", ...).
  std::string error;
  /// First to last: the centres of the cells on the way, then the end point (the centre of the
  /// cell it was moved to when it lay in a blocked cell). Empty on error.
  std::vector<Vec3> waypoints;
};

}  // namespace engine::nav
