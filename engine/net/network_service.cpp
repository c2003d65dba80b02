#include "engine/net/network_service.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"

namespace engine::net {

namespace {

std::vector<NetworkView*> ViewsOf(GameObject& root) {
  std::vector<NetworkView*> views;
  root.GetComponentsInChildren(views, true);
  return views;
}

}  // namespace

NetworkService::NetworkService(World& world) : world_(world) {
  if (world_.registry().Get<NetworkView>() == nullptr) NetworkView::RegisterType(world_.registry());
  // Every client callback passes through here; the object ones do their work first.
  auto& cb = client_.callbacks();
  cb.onConnected = [this] { if (callbacks_.onConnected) callbacks_.onConnected(); };
  cb.onDisconnected = [this](DisconnectCause c) { if (callbacks_.onDisconnected) callbacks_.onDisconnected(c); };
  cb.onJoinedLobby = [this] { if (callbacks_.onJoinedLobby) callbacks_.onJoinedLobby(); };
  cb.onLeftLobby = [this] { if (callbacks_.onLeftLobby) callbacks_.onLeftLobby(); };
  cb.onRoomListUpdate = [this](const std::vector<RoomListEntry>& e, bool full) {
    if (callbacks_.onRoomListUpdate) callbacks_.onRoomListUpdate(e, full);
  };
  cb.onJoinedRoom = [this] { if (callbacks_.onJoinedRoom) callbacks_.onJoinedRoom(); };
  cb.onJoinFailed = [this](ErrorCode c, const std::string& m) { if (callbacks_.onJoinFailed) callbacks_.onJoinFailed(c, m); };
  cb.onLeftRoom = [this] { if (callbacks_.onLeftRoom) callbacks_.onLeftRoom(); };
  cb.onPlayerEntered = [this](const ActorInfo& a) { if (callbacks_.onPlayerEntered) callbacks_.onPlayerEntered(a); };
  cb.onPlayerLeft = [this](const ActorInfo& a) { if (callbacks_.onPlayerLeft) callbacks_.onPlayerLeft(a); };
  cb.onMasterSwitched = [this](std::int32_t m) { if (callbacks_.onMasterSwitched) callbacks_.onMasterSwitched(m); };
  cb.onRoomPropertyChanged = [this](const std::string& k, const Value& v, std::int32_t s) {
    if (callbacks_.onRoomPropertyChanged) callbacks_.onRoomPropertyChanged(k, v, s);
  };
  cb.onOperationFailed = [this](MessageId op, ErrorCode c, const std::string& m) {
    if (callbacks_.onOperationFailed) callbacks_.onOperationFailed(op, c, m);
  };
  cb.onInstantiate = [this](const NetworkObjectInfo& info) {
    OnInstantiate(info);
    if (callbacks_.onInstantiate) callbacks_.onInstantiate(info);
  };
  cb.onDestroy = [this](std::int32_t view, std::int32_t sender) {
    OnDestroy(view, sender);
    if (callbacks_.onDestroy) callbacks_.onDestroy(view, sender);
  };
  cb.onOwnershipChanged = [this](std::int32_t view, std::int32_t owner, std::int32_t sender) {
    if (callbacks_.onOwnershipChanged) callbacks_.onOwnershipChanged(view, owner, sender);
  };
  cb.onCall = [this](std::int32_t view, const std::string& method, const ValueArray& args, std::int32_t sender) {
    OnCall(view, method, args, sender);
    if (callbacks_.onCall) callbacks_.onCall(view, method, args, sender);
  };
  cb.onEvent = [this](std::uint8_t code, const Value& payload, std::int32_t sender) {
    if (callbacks_.onEvent) callbacks_.onEvent(code, payload, sender);
  };
}

NetworkService::~NetworkService() {
  // The World is going: nothing it owns may be touched from the client's last callbacks.
  client_.callbacks() = {};
}

NetworkService* NetworkService::Current() {
  World* world = World::Current();
  return world != nullptr ? world->FindService<NetworkService>() : nullptr;
}

void NetworkService::BeginFrame() { client_.Service(); }

// ---- views ----

void NetworkService::Register(NetworkView& view) {
  auto [it, added] = views_.try_emplace(view.viewId_, view.HandleAs<NetworkView>());
  if (!added && it->second.Get() != nullptr && it->second.Get() != &view) {
    LogWarning("[net] view id {} of {} is taken by {}; the view stays off the network", view.viewId_,
               view.gameObject().Path(), it->second->gameObject().Path());
    return;
  }
  it->second = view.HandleAs<NetworkView>();
  view.registered_ = true;
}

void NetworkService::Unregister(NetworkView& view) {
  auto it = views_.find(view.viewId_);
  if (it != views_.end() && (it->second.Get() == &view || it->second.Get() == nullptr)) views_.erase(it);
  view.registered_ = false;
}

NetworkView* NetworkService::FindView(std::int32_t viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.Get();
}

const ValueArray& NetworkService::InstantiationData(std::int32_t viewId) const {
  static const ValueArray kNone;
  const NetworkObjectInfo* object = client_.FindObject(viewId);
  return object != nullptr ? object->data : kNone;
}

// ---- objects ----

GameObject* NetworkService::Instantiate(const std::string& templatePath, Vec3 position, float rotation,
                                        ValueArray data, bool isRoomObject) {
  if (!client_.InRoom()) {
    LogWarning("[net] instantiate of {} refused: not in a room", templatePath);
    return nullptr;
  }
  GameObject* object = nullptr;
  try {
    object = &world_.Instantiate(templatePath, position, rotation);
  } catch (const std::exception& e) {
    LogError("[net] cannot instantiate {}: {}", templatePath, e.what());
    return nullptr;
  }
  std::vector<NetworkView*> views = ViewsOf(*object);
  if (views.empty()) views.push_back(&object->AddComponent<NetworkView>());
  pendingLocal_ = object->handle();
  const auto ids = client_.Instantiate(templatePath, position, rotation, static_cast<int>(views.size()),
                                       std::move(data), isRoomObject);
  pendingLocal_ = {};
  if (ids.empty()) {
    world_.Destroy(*object);
    return nullptr;
  }
  return object;
}

void NetworkService::OnInstantiate(const NetworkObjectInfo& info) {
  GameObject* object = pendingLocal_.Get();
  pendingLocal_ = {};
  if (object == nullptr) object = Build(info);
  if (object == nullptr) return;
  std::vector<NetworkView*> views = ViewsOf(*object);
  if (views.empty()) views.push_back(&object->AddComponent<NetworkView>());
  if (views.size() != info.viewIds.size()) {
    LogWarning("[net] {} has {} network views here and {} in the room; the extra ones stay off the network",
               info.templatePath, views.size(), info.viewIds.size());
  }
  for (std::size_t i = 0; i < views.size() && i < info.viewIds.size(); ++i) {
    if (views[i]->registered_) Unregister(*views[i]);
    views[i]->viewId_ = info.viewIds[i];
    Register(*views[i]);
  }
}

GameObject* NetworkService::Build(const NetworkObjectInfo& info) {
  try {
    return &world_.Instantiate(info.templatePath, info.position, info.rotation);
  } catch (const std::exception& e) {
    // Calls on its views will be dropped, each with its line.
    LogError("[net] cannot instantiate {} for actor {}: {}", info.templatePath, info.creator, e.what());
    return nullptr;
  }
}

bool NetworkService::Destroy(GameObject& object) {
  NetworkView* view = object.GetComponentInChildren<NetworkView>(true);
  if (view == nullptr || client_.FindObject(view->viewId()) == nullptr) {
    LogWarning("[net] destroy refused: {} is no network-instantiated object", object.Path());
    return false;
  }
  return client_.Destroy(view->viewId());
}

void NetworkService::OnDestroy(std::int32_t viewId, std::int32_t) {
  NetworkView* view = FindView(viewId);
  if (view == nullptr) return;
  GameObject& root = view->gameObject().Root();
  // Off the network now; the object itself goes at the end of the frame.
  for (NetworkView* v : ViewsOf(root)) {
    if (v->registered_) Unregister(*v);
  }
  world_.Destroy(root);
}

void NetworkService::OnCall(std::int32_t viewId, const std::string& method, const ValueArray& args,
                            std::int32_t sender) {
  NetworkView* view = FindView(viewId);
  if (view == nullptr) {
    LogWarning("[net] dropped remote call {} from actor {}: no view {} here", method, sender, viewId);
    return;
  }
  const Handle<GameObject> objectHandle = view->objectHandle();
  const RemoteCallInfo info{sender, viewId};
  bool received = false;
  for (Component* c : view->gameObject().GetComponents<Component>()) {
    auto table = tables_.find(typeid(*c));
    if (table == tables_.end()) continue;
    const RemoteCallTableBase::Invoker* invoke = table->second->Find(method);
    if (invoke == nullptr) continue;
    received = true;
    std::string error;
    try {
      if (!(*invoke)(*c, args, info, error)) {
        LogWarning("[net] dropped remote call {} from actor {} on {}: {}", method, sender,
                   view->gameObject().Path(), error);
      }
    } catch (const std::exception& e) {
      LogError("[net] remote call {} on {} threw: {}", method, view->gameObject().Path(), e.what());
    }
    // A receiver may have destroyed the object or its view.
    if (objectHandle.Get() == nullptr || FindView(viewId) == nullptr) return;
  }
  if (!received) {
    LogWarning("[net] dropped remote call {} from actor {}: nothing on {} receives it", method, sender,
               view->gameObject().Path());
  }
}

}  // namespace engine::net
