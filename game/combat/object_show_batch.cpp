/*
 * Hands out the World's one batch and, at the frame's end, sends the queued entity entries before
 * the area entries through the same network service.
 */
#include "game/combat/object_show_batch.h"

#include "engine/core/world.h"
#include "engine/net/network_service.h"

namespace game {

ObjectShowBatch& ObjectShowBatch::Of(engine::World& world) {
  if (auto* batch = world.FindService<ObjectShowBatch>()) return *batch;
  return world.AddService<ObjectShowBatch>(world);
}

void ObjectShowBatch::EndFrame() {
  auto* service = world_.FindService<engine::net::NetworkService>();
  entities_.Send(service);
  areas_.Send(service);
}

}  // namespace game
