#pragma once
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/service.h"
#include "game/combat/object_show.h"
#include "game/combat/show_queue.h"

namespace engine {
class World;
}

namespace game {

/// The shows and hides this client's entities and areas told the others in one frame, sent
/// together at the frame's end: one "SyncShowEntity" and one "SyncShowAoe" call (see ShowQueue).
class ObjectShowBatch : public engine::Service {
 public:
  /// The World's batch, made on first use.
  static ObjectShowBatch& Of(engine::World& world);
  explicit ObjectShowBatch(engine::World& world) : world_(world) {}

  /// Queues the show (at `position`) or hide of the entity on `viewId` for the frame's end.
  void QueueEntity(std::int32_t viewId, bool isShow, engine::Vec3 position) {
    entities_.Queue(viewId, {isShow, position});
  }
  /// The same for an area.
  void QueueArea(std::int32_t viewId, bool isShow, engine::Vec3 position) { areas_.Queue(viewId, {isShow, position}); }
  /// Sends what was queued. Shows of objects no longer ours by now are left out.
  void EndFrame() override;

 private:
  engine::World& world_;
  ShowQueue<ObjectShow> entities_{"SyncShowEntity"};
  ShowQueue<ObjectShow> areas_{"SyncShowAoe"};
};

}  // namespace game
