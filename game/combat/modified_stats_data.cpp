/*
 * Hands an authored modifier to the client that owns each target. A target owned here goes
 * straight to its `ModifiedStatsHandler`; for others a call is sent, and the receiving handler
 * looks the modifier up by id, so only ids travel.
 */
#include "game/combat/modified_stats_data.h"

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/reflect/registry.h"
#include "game/combat/buff_info.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/uuid.h"

namespace game {

void ModifiedStatsData::Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo* buffInfo,
                              DamageInfo*) const {
  // Static, so the reference below can bind to either string without a copy.
  static const std::string kNoBuff;
  const std::string& buffId = buffInfo && buffInfo->buffData ? buffInfo->buffData->id : kNoBuff;
  auto* service = engine::net::NetworkService::Current();
  // Offline mode counts as not online even inside a room, so no call is sent then.
  const bool online = service && service->client().InRoom() && !service->client().IsOfflineMode();
  for (auto handle : targets) {
    engine::GameObject* target = handle.Get();
    if (!target || !target->TryGet<Entity>()) continue;
    // Only the target's owner adds the modifier: an owned target takes it here, and the call goes out
    // only for a target another client owns (none does offline or out of a room).
    if (target->TryGet<Entity>()->IsMine()) {
      if (auto* handler = target->TryGet<ModifiedStatsHandler>()) handler->AddModifiedStatsById(id, buffId);
    } else if (auto* view = target->TryGet<engine::net::NetworkView>(); view && online) {
      const auto* uuid = target->TryGet<UUID>();
      // Goes to all clients; `SyncAddModifiedStats` drops it wherever the target is not owned, so
      // one client adds the modifier.
      view->RPC("SyncAddModifiedStats", engine::net::CallTarget::All, uuid ? uuid->ID() : std::string(), id, buffId);
    }
  }
}

void ModifiedStatsData::Register(engine::reflect::Registry& registry) {
  registry.Record<ModifiedStatsData>("ModifiedStatsData", "game.ModifiedStatsData")
      .Field("id", &ModifiedStatsData::id)
      .Field("statsName", &ModifiedStatsData::statsName)
      .Field("isForever", &ModifiedStatsData::isForever)
      .Field("duration", &ModifiedStatsData::duration)
      .Field("modifiedStats", &ModifiedStatsData::modifiedStats);
}

}  // namespace game
