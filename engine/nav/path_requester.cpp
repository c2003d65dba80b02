/*
 * Ties a component to the service's queue by request id: pending_ names the request still wanted,
 * answered_ the one whose answer can be taken, and 0 means none in both.
 */
#include "engine/nav/path_requester.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_service.h"

namespace engine::nav {

void PathRequester::RequestPath(Vec3 from, Vec3 to, Callback callback) {
  NavService* service = NavService::Find(world());
  if (!service) {
    LogError("[Nav] {}: the World has no NavService; the path request is dropped", gameObject().Path());
    Cancel();
    return;
  }
  callback_ = std::move(callback);
  answered_ = 0;
  pending_ = service->Enqueue(HandleAs<PathRequester>(), from, to);
}

std::uint64_t PathRequester::RequestPath(Vec3 from, Vec3 to) {
  RequestPath(from, to, Callback{});
  return pending_;
}

bool PathRequester::TakePath(std::uint64_t id, Path& path) {
  if (id == 0 || answered_ != id) return false;
  answered_ = 0;
  std::swap(path.waypoints, answer_.waypoints);
  std::swap(path.error, answer_.error);
  return true;
}

// The queued entry stays behind; the service drops it on finding that its id no longer matches
// pending_.
void PathRequester::Cancel() {
  pending_ = 0;
  callback_ = nullptr;
  answered_ = 0;
}

}  // namespace engine::nav
