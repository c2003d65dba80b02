#include "game/combat/modified_stats_data.h"

#include "engine/core/game_object.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/reflect/registry.h"
#include "game/combat/buff_info.h"
#include "game/combat/entity.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/uuid.h"

namespace game {

void ModifiedStatsData::Apply(const std::vector<engine::Handle<engine::GameObject>>& targets, const BuffInfo* buffInfo,
                              DamageInfo*) const {
  const std::string buffId = buffInfo && buffInfo->buffData ? buffInfo->buffData->id : std::string();
  for (auto handle : targets) {
    engine::GameObject* target = handle.Get();
    if (!target || !target->TryGet<Entity>()) continue;
    const auto* uuid = target->TryGet<UUID>();
    const std::string targetId = uuid ? uuid->ID() : std::string();
    auto* view = target->TryGet<engine::net::NetworkView>();
    auto* service = engine::net::NetworkService::Current();
    // Only the target's owner adds the modifier: an owned target takes it here, and the call
    // goes out only for a target another client owns (none does offline or out of a room).
    if (target->TryGet<Entity>()->IsMine()) {
      if (auto* handler = target->TryGet<ModifiedStatsHandler>())
        if (auto data = EntityStatsManager::GetModifiedStatsData(id))
          handler->AddModifiedStats(ModifiedStatsInfo(std::move(data), handle, buffId));
    } else if (view && service && service->client().InRoom()) {
      view->RPC("SyncAddModifiedStats", engine::net::CallTarget::All, targetId, id, buffId);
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
