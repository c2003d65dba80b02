#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/nav/grid_graph.h"

namespace engine::nav {

/// Keeps a GridGraph centred on a moving target: once the target is more than
/// `recentreDistance` cells from the graph's centre, the graph moves by whole cells onto it,
/// scanning only the cells it newly covers. Checked every fixed step.
class GraphMover : public Component {
 public:
  Handle<GridGraph> graph;
  Handle<GameObject> target;
  float recentreDistance = 4;  ///< cells

  void FixedUpdate() override;
};

}  // namespace engine::nav
