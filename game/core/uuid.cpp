#include "game/core/uuid.h"

#include "engine/core/guid.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "game/core/net_view.h"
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
  if (indexed_) UUIDIndex::Of(world()).Remove(id_, HandleAs<UUID>());
  id_ = std::move(id);
  if (indexed_) UUIDIndex::Of(world()).Add(id_, HandleAs<UUID>());
}

void UUID::ReSetUUID() {
  if (uuidType == UUIDType::ReadWrite) SetID(engine::NewGuid(world().random()));
}

void UUID::Awake() {
  authored_ = id_;
  indexed_ = true;
  UUIDIndex::Of(world()).Add(id_, HandleAs<UUID>());
  // A network object gets its view just after it wakes; OnNetworkInstantiate decides then.
  if (!gameObject().TryGet<NetView>()) ReSetUUID();
}

void UUID::OnDestroy() {
  if (indexed_) UUIDIndex::Of(world()).Remove(id_, HandleAs<UUID>());
  indexed_ = false;
}

void UUID::OnNetworkInstantiate() {
  const NetView* view = gameObject().TryGet<NetView>();
  if (!view) return;
  if (!view->IsMine()) {
    SetID(authored_);  // the owner's identity arrives by the buffered call
    return;
  }
  ReSetUUID();
  view->Call("SyncInitializeUUID", net::CallTarget::OthersBuffered, {net::Value(id_)});
}

bool UUID::ReceiveCall(std::string_view method, const net::ValueArray& args, std::int32_t sender) {
  if (method != "SyncInitializeUUID") return false;
  SyncInitializeUUID(args, sender);
  return true;
}

void UUID::SyncInitializeUUID(const net::ValueArray& args, std::int32_t sender) {
  const NetView* view = gameObject().TryGet<NetView>();
  if (!view || sender != view->Owner()) {
    engine::LogWarning("[net] SyncInitializeUUID on {} from actor {}, not its owner: dropped", gameObject().name(),
                       sender);
    return;
  }
  const std::string* id = args.size() == 1 ? args[0].TryGet<std::string>() : nullptr;
  if (!id || id->size() > kMaxIdBytes) {
    engine::LogWarning("[net] SyncInitializeUUID on {}: argument must be one text of at most {} bytes: dropped",
                       gameObject().name(), kMaxIdBytes);
    return;
  }
  SetID(*id);
}

}  // namespace game
