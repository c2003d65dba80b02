/*
 * Keeps one batch per World, made on first request, and hands its queued shows to the network
 * service when the frame ends.
 */
#include "game/combat/bullet_show_batch.h"

#include "engine/core/world.h"
#include "engine/net/network_service.h"

namespace game {

BulletShowBatch& BulletShowBatch::Of(engine::World& world) {
  if (auto* batch = world.FindService<BulletShowBatch>()) return *batch;
  return world.AddService<BulletShowBatch>(world);
}

void BulletShowBatch::EndFrame() { shows_.Send(world_.FindService<engine::net::NetworkService>()); }

}  // namespace game
