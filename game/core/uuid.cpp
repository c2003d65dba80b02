/*
 * Gives an object its text identity, files it in the World's `UUIDIndex` and passes it from the
 * owner to the other clients. `Awake` indexes the stored text first; the owner then replaces it if
 * the type asks for that and sends the result, while other clients wait for `SyncInitializeUUID`.
 * These later changes go through `SetID`, which moves the index entry along with the text.
 */
#include "game/core/uuid.h"

#include "engine/core/guid.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "game/core/uuid_index.h"

namespace game {

namespace net = engine::net;

void UUID::Register(engine::reflect::Registry& registry) {
  registry.Enum<UUIDType>("UUIDType", {{"ReadWrite", UUIDType::ReadWrite},
                                       {"DoNotPerst", UUIDType::DoNotPerst},
                                       {"None", UUIDType::None}});
  registry.Component<UUID>("UUID").Field("uuidType", &UUID::uuidType).Field("ID", &UUID::id_);
}

void UUID::SetID(std::string id) {
  if (id == id_) return;
  // The index is keyed by the text, so the entry must leave under the old `id_` before the member
  // is overwritten; afterwards it could not be found.
  if (indexed_) UUIDIndex::Of(world()).Remove(id_, HandleAs<UUID>());
  id_ = std::move(id);
  if (indexed_) UUIDIndex::Of(world()).Add(id_, *this);
}

void UUID::ReSetUUID() {
  if (uuidType == UUIDType::ReadWrite) SetID(engine::NewGuid(world().random()));
}

void UUID::Awake() {
  // Set before `ReSetUUID` runs, since `SetID` touches the index only while this flag is set.
  indexed_ = true;
  UUIDIndex::Of(world()).Add(id_, *this);
  // Network objects wake once their views have ids, so the owner is known here.
  engine::net::NetworkView* view = gameObject().TryGet<engine::net::NetworkView>();
  if (!view) {
    ReSetUUID();
    return;
  }
  if (!view->isMine()) return;
  ReSetUUID();
  view->RPC("SyncInitializeUUID", net::CallTarget::OthersBuffered, id_);
}

void UUID::OnDestroy() {
  // `FindService` is used instead of `Of`, which would create a new index when the World has none.
  if (auto* index = world().FindService<UUIDIndex>(); index && indexed_) index->Remove(id_, HandleAs<UUID>());
  indexed_ = false;
}

void UUID::RemoteCalls(net::RemoteCallTable<UUID>& calls) { calls.Add("SyncInitializeUUID", &UUID::SyncInitializeUUID); }

void UUID::SyncInitializeUUID(const net::RemoteCallInfo& info, std::string uuid) {
  const auto* view = gameObject().TryGet<engine::net::NetworkView>();
  const auto* service = engine::net::NetworkService::Current();
  std::int32_t owner = view ? view->ownerActor() : 0;
  if (owner == 0 && service) owner = service->client().masterActor();  // a room object is the master's
  if (!view || info.sender != owner) {
    engine::LogWarning("[net] SyncInitializeUUID on {} from actor {}, not its owner: dropped", gameObject().name(),
                       info.sender);
    return;
  }
  if (uuid.size() > kMaxIdBytes) {
    engine::LogWarning("[net] SyncInitializeUUID on {}: identity longer than {} bytes: dropped", gameObject().name(),
                       kMaxIdBytes);
    return;
  }
  SetID(std::move(uuid));
}

}  // namespace game
