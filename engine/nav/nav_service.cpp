#include "engine/nav/nav_service.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "engine/bt/behavior_tree_service.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/graph_mover.h"
#include "engine/nav/grid_graph.h"
#include "engine/nav/path_requester.h"

namespace engine::nav {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The walkable cell nearest to `p` within kSnapCells of its own cell (its own when walkable).
std::optional<Cell> Snap(const GridGraph& graph, Vec3 p) {
  const Cell c = tilemap::WorldToCell(p.x, p.y);
  if (graph.Walkable(c)) return c;
  std::optional<Cell> best;
  float bestDistance = 0;
  for (int y = c.y - NavService::kSnapCells; y <= c.y + NavService::kSnapCells; ++y)
    for (int x = c.x - NavService::kSnapCells; x <= c.x + NavService::kSnapCells; ++x) {
      if (!graph.Walkable({x, y})) continue;
      const float dx = x + 0.5f - p.x, dy = y + 0.5f - p.y, d = dx * dx + dy * dy;
      if (!best || d < bestDistance) {
        best = Cell{x, y};
        bestDistance = d;
      }
    }
  return best;
}

// Room for the usual error texts, which are longer than a string holds in place.
constexpr std::size_t kErrorRoom = 64;

// The kept buffers never shrink and the requesters swap them with their users' buffers, so
// each is sized at its first answer for a path as long as the grid is wide and high, and
// doubled when a longer one comes: it stops growing after a few answers, where an exact fit
// would grow at every new longest path.
void CopyAnswer(const Path& from, Path& to, const GridGraph* graph) {
  std::vector<Vec3>& w = to.waypoints;
  if (w.capacity() < from.waypoints.size()) {
    const std::size_t across = graph ? static_cast<std::size_t>(graph->scannedWidth() + graph->scannedHeight()) : 0;
    w.reserve(std::max({from.waypoints.size(), 2 * w.capacity(), across}));
  }
  w.assign(from.waypoints.begin(), from.waypoints.end());
  if (to.error.capacity() < from.error.size()) to.error.reserve(std::max(from.error.size(), kErrorRoom));
  to.error.assign(from.error);
}

}  // namespace

NavService::NavService(World& world) : world_(world) {
  assert(!bt::BehaviorTreeService::Find(world) && "NavService: add it before the behaviour trees, which use its answers");
  auto& r = world.registry();
  r.Enum<DiagonalMode>("DiagonalMode", {{"Never", DiagonalMode::Never},
                                        {"NoCornerCutting", DiagonalMode::NoCornerCutting},
                                        {"Always", DiagonalMode::Always}});
  r.Component<GridGraph>("GridGraph")
      .Field("center", &GridGraph::center)
      .Field("width", &GridGraph::width)
      .Field("height", &GridGraph::height)
      .Field("obstacleLayers", &GridGraph::obstacleLayers)
      .Field("clearance", &GridGraph::clearance)
      .Field("diagonals", &GridGraph::diagonals);
  r.Component<PathRequester>("PathRequester");
  r.Component<GraphMover>("GraphMover")
      .Field("graph", &GraphMover::graph)
      .Field("target", &GraphMover::target)
      .Field("recentreDistance", &GraphMover::recentreDistance);
}

NavService* NavService::Find(World& world) { return world.FindService<NavService>(); }

std::uint64_t NavService::Enqueue(Handle<PathRequester> requester, Vec3 from, Vec3 to) {
  Request r;
  r.requester = requester;
  r.id = nextId_++;
  r.from = from;
  r.to = to;
  queue_.push_back(r);
  return r.id;
}

const char* NavService::Begin(Request& r) {
  r.started = true;
  if (!Finite(r.from) || !Finite(r.to)) return "a point is not finite";
  const Cell from = tilemap::WorldToCell(r.from.x, r.from.y), to = tilemap::WorldToCell(r.to.x, r.to.y);
  GridGraph* graph = nullptr;
  for (auto h : graphs_)
    if (GridGraph* g = h.Get(); g && g->isActiveAndEnabled() && g->Contains(from) && g->Contains(to)) {
      graph = g;
      break;
    }
  if (!graph) return "no graph holds both points";
  const auto start = Snap(*graph, r.from);
  if (!start) return "the start is blocked";
  const auto goal = Snap(*graph, r.to);
  if (!goal) return "the end is blocked";
  r.graph = graph->HandleAs<GridGraph>();
  r.revision = graph->revision();
  r.end = *goal == to ? r.to : Vec3(goal->x + 0.5f, goal->y + 0.5f, r.to.z);
  search_.Begin(*graph, *start, *goal);
  return nullptr;
}

void NavService::Finish(Request& r, Path& path) {
  lastSearched_ = r.expanded;
  PathRequester* requester = r.requester.Get();
  if (!requester || requester->pending_ != r.id || !requester->isActiveAndEnabled() || requester->isDestroyPending())
    return;
  if (logResults) {
    if (path.error.empty())
      LogInfo("[Nav] {}: path of {} waypoints, {} cells searched", requester->gameObject().Path(),
              path.waypoints.size(), r.expanded);
    else
      LogInfo("[Nav] {}: no path: {}", requester->gameObject().Path(), path.error);
  }
  // Taken out first: the callback may ask for the next path at once.
  auto callback = std::move(requester->callback_);
  requester->pending_ = 0;
  requester->callback_ = nullptr;
  if (!callback) {
    requester->answered_ = r.id;
    // Copied, not swapped: each requester keeps a buffer as long as its longest path, where a
    // swap would hand this service whichever buffer the last requester had.
    CopyAnswer(path, requester->answer_, r.graph.Get());
    return;
  }
  try {
    callback(path);
  } catch (const std::exception& e) {
    LogError("[Nav] {}: path callback threw: {}", r.requester.Get() ? r.requester->gameObject().Path() : "?", e.what());
  }
}

void NavService::FixedStep() {
  std::erase_if(graphs_, [](Handle<GridGraph> h) { return h.IsNull(); });
  int budget = nodeBudget;
  // A callback may queue the next request at once: `queue_` may grow (and move) inside Finish.
  while (head_ < queue_.size()) {
    Request& r = queue_[head_];
    const PathRequester* requester = r.requester.Get();
    if (!requester || requester->pending_ != r.id || requester->isDestroyPending()) {
      ++head_;  // cancelled, replaced or destroyed
      continue;
    }
    const GridGraph* graph = r.graph.Get();
    if (r.started && (!graph || graph->revision() != r.revision)) r.started = false;  // the graph moved
    if (!r.started) {
      if (const char* error = Begin(r)) {
        Request done = r;
        ++head_;
        path_.error.assign(error);
        path_.waypoints.clear();
        Finish(done, path_);
        continue;
      }
      graph = r.graph.Get();
    }
    if (budget <= 0) break;
    // No more than the request has left of its limit.
    int allowed = std::min(budget, requestLimit - r.expanded);
    const int before = allowed;
    const GridSearch::State state = search_.Step(*graph, allowed);
    budget -= before - allowed;
    r.expanded += before - allowed;
    if (state == GridSearch::State::Searching && r.expanded < requestLimit) break;  // goes on next step
    Path& path = path_;
    path.error.clear();
    path.waypoints.clear();
    if (state == GridSearch::State::Found) {
      search_.Cells(*graph, cells_);
      path.waypoints.reserve(cells_.size());
      for (std::size_t i = 0; i + 1 < cells_.size(); ++i)
        path.waypoints.push_back({cells_[i].x + 0.5f, cells_[i].y + 0.5f, r.to.z});
      path.waypoints.push_back(r.end);
    } else if (state == GridSearch::State::NoRoute) {
      path.error = "no route";
    } else {
      fmt::format_to(std::back_inserter(path.error), "no path within the limit of {} cells", requestLimit);
    }
    Request done = r;
    ++head_;
    Finish(done, path);
  }
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
  } else if (head_ * 2 > queue_.size()) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

}  // namespace engine::nav
