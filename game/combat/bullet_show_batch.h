#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/service.h"
#include "game/combat/bullet_show.h"

namespace engine {
class World;
namespace net {
class NetworkService;
}
}

namespace game {

/// The shows and hides this client's bullets told the others in one frame, sent together at
/// the frame's end: one "SyncShowBullet" call, on the first bullet's view, carries in one packed
/// text every bullet's BulletShow behind the difference of its view id from the one before, in
/// rising view order (a view's own shows keep their order), so that the call's header goes
/// once a frame rather than once a bullet.
class BulletShowBatch : public engine::Service {
 public:
  /// Most shows one call carries (a few KB, well within a text's 16 KB); more go in further calls.
  static constexpr std::size_t kMaxShowsPerCall = 256;

  /// The World's batch, made on first use.
  static BulletShowBatch& Of(engine::World& world);
  explicit BulletShowBatch(engine::World& world) : world_(world) {}

  /// Queues the show of the bullet on `viewId` for the frame's end.
  void Queue(std::int32_t viewId, const BulletShow& show);
  /// Sends what was queued. Shows of bullets no longer ours by now are left out.
  void EndFrame() override;

 private:
  struct Entry {
    std::int32_t viewId = 0;
    std::uint32_t order = 0;  // place in the frame's queue: keeps a view's shows in order
    BulletShow show;
  };
  void Send(engine::net::NetworkService& service, std::size_t begin, std::size_t end);

  engine::World& world_;
  std::vector<Entry> queued_;  // reused every frame
};

}  // namespace game
