#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/path.h"

namespace engine::nav {

/// Asks the NavService for paths on behalf of its object. The callback runs in a later fixed
/// step, inside the service's step, never inside RequestPath, and never after Cancel, a disable
/// or a destroy of this component.
class PathRequester : public Component {
 public:
  using Callback = std::function<void(const Path&)>;

  /// Queues a request from `from` to `to`, replacing a pending one (whose callback never runs).
  void RequestPath(Vec3 from, Vec3 to, Callback callback);
  /// No request pending.
  bool IsFinished() const { return pending_ == 0; }
  /// Drops the pending request.
  void Cancel();

  void OnDisable() override { Cancel(); }

 private:
  friend class NavService;
  std::uint64_t pending_ = 0;
  Callback callback_;
};

}  // namespace engine::nav
