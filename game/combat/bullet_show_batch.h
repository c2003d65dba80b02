#pragma once
#include <cstdint>

#include "engine/core/service.h"
#include "game/combat/bullet_show.h"
#include "game/combat/show_queue.h"

namespace engine {
class World;
}

namespace game {

/// The shows and hides this client's bullets told the others in one frame, sent together at
/// the frame's end in one "SyncShowBullet" call (see ShowQueue).
class BulletShowBatch : public engine::Service {
 public:
  /// The World's batch, made on first use.
  static BulletShowBatch& Of(engine::World& world);
  explicit BulletShowBatch(engine::World& world) : world_(world) {}

  /// Queues the show of the bullet on `viewId` for the frame's end.
  void Queue(std::int32_t viewId, const BulletShow& show) { shows_.Queue(viewId, show); }
  /// Sends what was queued. Shows of bullets no longer ours by now are left out.
  void EndFrame() override;

 private:
  engine::World& world_;
  ShowQueue<BulletShow> shows_{"SyncShowBullet"};
};

}  // namespace game
