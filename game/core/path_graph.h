#pragma once
#include "engine/nav/path_graph.h"

namespace game {

/// The path-finding graphs' base, under the name the level generator's rescan uses.
using PathGraph = engine::nav::PathGraph;

}  // namespace game
