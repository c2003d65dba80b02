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
  pending_ = service->Enqueue(HandleAs<PathRequester>(), from, to);
}

void PathRequester::Cancel() {
  pending_ = 0;
  callback_ = nullptr;
}

}  // namespace engine::nav
