/*
 * Holds entity state messages back through a frame and sends them packed when the frame ends.
 * Queue only stores them; EndFrame drops the entries whose view is not this client's, sorts the
 * rest, cuts them into calls and then empties the queue, whether or not anything was sent.
 */
#include "game/combat/entity_stats_batch.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/network_manager.h"

namespace game {

namespace net = engine::net;

EntityStatsBatch& EntityStatsBatch::Of(engine::World& world) {
  if (auto* batch = world.FindService<EntityStatsBatch>()) return *batch;
  return world.AddService<EntityStatsBatch>(world);
}

bool EntityStatsBatch::Queue(std::int32_t viewId, net::Value&& name, net::ValueMap&& stats, net::ValueMap&& buffs) {
  // Tested before anything is moved, so after a false return the caller still has its arguments
  // whole.
  if (!NetworkManager::GetMineView()) return false;
  queued_.push_back({viewId, std::move(name), std::move(stats), std::move(buffs)});
  return true;
}

void EntityStatsBatch::EndFrame() {
  if (queued_.empty()) return;
  auto* service = world_.FindService<net::NetworkService>();
  net::NetworkView* carrier = NetworkManager::GetMineView();
  // An entity given back or destroyed since it queued has nobody to tell.
  std::erase_if(queued_, [service](const Entry& e) {
    const auto* view = service ? service->FindView(e.viewId) : nullptr;
    return !view || !view->isMine();
  });
  std::sort(queued_.begin(), queued_.end(), [](const Entry& a, const Entry& b) { return a.viewId < b.viewId; });
  // Without a carrier the body never runs and the entries are dropped below. With 35 entries the
  // calls hold 16, 16 and 3.
  for (std::size_t begin = 0; carrier && begin < queued_.size(); begin += kMaxEntities) {
    const std::size_t end = std::min(queued_.size(), begin + kMaxEntities);
    net::ValueArray packed;
    packed.reserve((end - begin) * kStride);
    // Starts at 0 again for each call, so each call can be decoded alone: ids 1001, 1003 and 1010
    // go as 1001, 2 and 7.
    std::int32_t last = 0;
    for (std::size_t i = begin; i < end; ++i) {
      Entry& e = queued_[i];
      packed.emplace_back(e.viewId - last);
      last = e.viewId;
      packed.push_back(std::move(e.name));
      packed.emplace_back(std::move(e.stats));
      packed.emplace_back(std::move(e.buffs));
    }
    carrier->Send("SyncUpdateEntitiesStats", net::CallTarget::Others, net::ValueArray{net::Value(std::move(packed))});
  }
  queued_.clear();
}

}  // namespace game
