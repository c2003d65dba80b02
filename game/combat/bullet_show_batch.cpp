#include "game/combat/bullet_show_batch.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"

namespace game {

BulletShowBatch& BulletShowBatch::Of(engine::World& world) {
  if (auto* batch = world.FindService<BulletShowBatch>()) return *batch;
  return world.AddService<BulletShowBatch>(world);
}

void BulletShowBatch::Queue(std::int32_t viewId, const BulletShow& show) {
  queued_.push_back({viewId, static_cast<std::uint32_t>(queued_.size()), show});
}

void BulletShowBatch::EndFrame() {
  if (queued_.empty()) return;
  auto* service = world_.FindService<engine::net::NetworkService>();
  // A bullet given back or destroyed since it queued its show has nobody to tell.
  std::erase_if(queued_, [service](const Entry& e) {
    const auto* view = service ? service->FindView(e.viewId) : nullptr;
    return !view || !view->isMine();
  });
  // Rising views make the differences small. The queue order breaks ties, so each view's shows
  // keep theirs without a stable sort's buffer, in O(n log n) for a burst of hundreds.
  std::sort(queued_.begin(), queued_.end(),
            [](const Entry& a, const Entry& b) { return a.viewId != b.viewId ? a.viewId < b.viewId : a.order < b.order; });
  for (std::size_t begin = 0; begin < queued_.size(); begin += kMaxShowsPerCall)
    Send(*service, begin, std::min(queued_.size(), begin + kMaxShowsPerCall));
  queued_.clear();
}

void BulletShowBatch::Send(engine::net::NetworkService& service, std::size_t begin, std::size_t end) {
  auto* view = service.FindView(queued_[begin].viewId);
  PackedTextWriter packed;
  std::int32_t last = queued_[begin].viewId;
  BulletShow::Chain chain;
  for (std::size_t i = begin; i < end; ++i) {
    packed.Unsigned(static_cast<std::uint32_t>(queued_[i].viewId - last));
    last = queued_[i].viewId;
    queued_[i].show.Write(packed, chain);
  }
  engine::net::ValueArray args;
  args.emplace_back(std::move(packed.text()));
  view->Send("SyncShowBullet", engine::net::CallTarget::Others, std::move(args));
}

}  // namespace game
