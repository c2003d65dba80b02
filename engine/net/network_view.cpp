#include "engine/net/network_view.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"

namespace engine::net {

void NetworkView::RegisterType(reflect::Registry& registry) {
  registry.Component<NetworkView>("NetworkView").Field("viewId", &NetworkView::viewId_);
}

NetworkService* NetworkView::Service() const { return world().FindService<NetworkService>(); }

std::int32_t NetworkView::ownerActor() const {
  NetworkService* service = Service();
  if (service == nullptr) return 0;
  const NetworkObjectInfo* object = service->client().FindObject(viewId_);
  return object != nullptr ? object->owner : 0;
}

bool NetworkView::isMine() const {
  NetworkService* service = Service();
  if (service == nullptr) return false;
  const NetworkClient& client = service->client();
  // Asked several times a step by every shot and entity: the lookup runs again only once the
  // room, the actors or the objects changed, or the view took another id.
  const NetworkClient::OwnershipStamp stamp = client.ownershipStamp();
  if (mineCached_ && mineStamp_ == stamp && mineViewId_ == viewId_) return mine_;
  const NetworkObjectInfo* object = client.FindObject(viewId_);
  const std::int32_t owner = object != nullptr ? object->owner : 0;
  mine_ = owner != 0 ? owner == client.localActor() : client.IsMasterClient();
  mineStamp_ = stamp;
  mineViewId_ = viewId_;
  mineCached_ = true;
  return mine_;
}

bool NetworkView::Send(const std::string& method, CallTarget target, ValueArray args) {
  NetworkService* service = Service();
  if (service == nullptr || viewId_ == 0) {
    LogWarning("[net] remote call {} refused: {} has no network view id", method, gameObject().Path());
    return false;
  }
  return service->client().Call(viewId_, method, target, std::move(args));
}

void NetworkView::Awake() {
  // A scene object's authored id; network-instantiated views are registered by the service.
  if (viewId_ != 0 && !registered_) {
    if (NetworkService* service = Service()) service->Register(*this);
  }
}

void NetworkView::OnDestroy() {
  if (!registered_) return;
  if (NetworkService* service = Service()) service->Unregister(*this);
}

}  // namespace engine::net
