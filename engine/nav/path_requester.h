#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/path.h"

namespace engine::nav {

/// Asks the NavService for paths on behalf of its object. The callback runs in a later fixed
/// step, inside the service's step, never inside RequestPath, and never after Cancel, a disable
/// or a destroy of this component. A request without a callback keeps its answer here instead,
/// for TakePath: no callback to store, so no allocation for those who ask every second.
class PathRequester : public Component {
 public:
  using Callback = std::function<void(const Path&)>;

  /// Queues a request from `from` to `to`, replacing a pending one (whose callback never runs).
  void RequestPath(Vec3 from, Vec3 to, Callback callback);
  /// Queues a request whose answer waits here for TakePath; the id names it there (0: the
  /// World has no NavService and nothing was queued).
  std::uint64_t RequestPath(Vec3 from, Vec3 to);
  /// Once request `id` has been answered: swaps the answer into `path` (buffers and all, so
  /// neither side allocates once warm) and gives true. False until then, for another request,
  /// and after a Cancel, a disable or a newer request.
  bool TakePath(std::uint64_t id, Path& path);
  /// No request pending.
  bool IsFinished() const { return pending_ == 0; }
  /// Drops the pending request.
  void Cancel();

  void OnDisable() override { Cancel(); }

 private:
  friend class NavService;
  std::uint64_t pending_ = 0;
  Callback callback_;
  std::uint64_t answered_ = 0;  // the request whose answer `answer_` holds, or 0
  Path answer_;
};

}  // namespace engine::nav
