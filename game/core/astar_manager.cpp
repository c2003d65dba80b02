#include "game/core/astar_manager.h"

#include "game/core/path_graph.h"

namespace game {

int AStarManager::AStarScan() {
  engine::World* world = engine::World::Current();
  if (!world) return 0;
  // Collect handles first: a graph's scan may add or remove components.
  std::vector<engine::Handle<PathGraph>> graphs;
  for (PathGraph* g : world->FindObjectsOfType<PathGraph>()) graphs.push_back(g->HandleAs<PathGraph>());
  int scanned = 0;
  for (auto h : graphs)
    if (PathGraph* g = h.Get(); g && g->isActiveAndEnabled()) {
      g->Scan();
      ++scanned;
    }
  return scanned;
}

}  // namespace game
