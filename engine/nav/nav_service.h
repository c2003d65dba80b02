#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/nav/grid_search.h"
#include "engine/nav/path.h"

namespace engine {
class World;
}

namespace engine::nav {

class GridGraph;
class PathRequester;

/// Answers path requests once per fixed step, before the behaviour trees. Requests are searched
/// in arrival order, within `nodeBudget` expanded cells per step (a long search goes on in the
/// next step), and a request that expands `requestLimit` cells gets an error instead of a path.
/// A request uses the first graph, in the order the graphs woke, that holds both points.
class NavService : public Service {
 public:
  /// Registers the path-finding components with the World's registry.
  explicit NavService(World& world);

  static NavService* Find(World& world);

  int nodeBudget = 10000;
  int requestLimit = 50000;
  /// One log line per result, for debugging: off by default, since a crowd of enemies asks
  /// for paths every second.
  bool logResults = false;

  /// Cells a blocked start or end may move to reach a walkable cell.
  static constexpr int kSnapCells = 3;

  void FixedStep() override;
  /// Called by a graph when it wakes.
  void Add(Handle<GridGraph> graph) { graphs_.push_back(graph); }
  /// Called by PathRequester::RequestPath: the id of the queued request.
  std::uint64_t Enqueue(Handle<PathRequester> requester, Vec3 from, Vec3 to);
  /// Cells the last answered request expanded.
  int lastSearched() const { return lastSearched_; }
  /// Requests waiting or being searched (including replaced ones not yet dropped).
  std::size_t queued() const { return queue_.size() - head_; }

 private:
  struct Request {
    Handle<PathRequester> requester;
    std::uint64_t id = 0;
    Vec3 from, to;
    bool started = false;
    Handle<GridGraph> graph;
    std::uint64_t revision = 0;
    Vec3 end;  // the end point of the path (moved when the end cell was blocked)
    int expanded = 0;
  };
  /// Why the request cannot be searched, or null once its search has begun.
  const char* Begin(Request& request);
  /// Hands `path` to the requester: to its callback, or kept for TakePath (copied into the
  /// requester's own buffer).
  void Finish(Request& request, Path& path);

  World& world_;
  std::vector<Handle<GridGraph>> graphs_;
  // The requests from `head_` on, oldest first; the answered ones before it are dropped in
  // bulk, so a steady queue reuses its storage.
  std::vector<Request> queue_;
  std::size_t head_ = 0;
  GridSearch search_;
  std::vector<Cell> cells_;  // the found route, kept between answers
  Path path_;                // the answer being made, likewise
  std::uint64_t nextId_ = 1;
  int lastSearched_ = 0;
};

}  // namespace engine::nav
