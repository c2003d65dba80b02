#include "engine/net/network_service.h"

#include <algorithm>
#include <exception>
#include <span>

#include "engine/anim/sprite_animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"

namespace engine::net {

namespace {

// Poses of one batch message at most: about 10 bytes each, so that a message fits one datagram
// and a lost one loses no more than that.
constexpr std::size_t kMaxBatchSamples = 100;

std::vector<NetworkView*> ViewsOf(GameObject& root) {
  std::vector<NetworkView*> views;
  root.GetComponentsInChildren(views, true);
  return views;
}

}  // namespace

NetworkService::NetworkService(World& world) : world_(world) {
  if (world_.registry().Get<NetworkView>() == nullptr) NetworkView::RegisterType(world_.registry());
  if (world_.registry().Get<NetworkTransform>() == nullptr) NetworkTransform::RegisterType(world_.registry());
  // The engine's own receivers; the game declares its types' calls on top.
  RegisterRemoteCalls<anim::SpriteAnimator>();
  // Every client callback passes through here; the object ones do their work first.
  auto& cb = client_.callbacks();
  cb.onConnected = [this] { Forward("onConnected", callbacks_.onConnected); };
  cb.onDisconnected = [this](DisconnectCause c) { Forward("onDisconnected", callbacks_.onDisconnected, c); };
  cb.onJoinedLobby = [this] { Forward("onJoinedLobby", callbacks_.onJoinedLobby); };
  cb.onLeftLobby = [this] { Forward("onLeftLobby", callbacks_.onLeftLobby); };
  cb.onRoomListUpdate = [this](const std::vector<RoomListEntry>& e, bool full) {
    Forward("onRoomListUpdate", callbacks_.onRoomListUpdate, e, full);
  };
  cb.onJoinedRoom = [this] { Forward("onJoinedRoom", callbacks_.onJoinedRoom); };
  cb.onJoinFailed = [this](ErrorCode c, const std::string& m) { Forward("onJoinFailed", callbacks_.onJoinFailed, c, m); };
  cb.onLeftRoom = [this] { Forward("onLeftRoom", callbacks_.onLeftRoom); };
  cb.onPlayerEntered = [this](const ActorInfo& a) { Forward("onPlayerEntered", callbacks_.onPlayerEntered, a); };
  cb.onPlayerLeft = [this](const ActorInfo& a) { Forward("onPlayerLeft", callbacks_.onPlayerLeft, a); };
  cb.onMasterSwitched = [this](std::int32_t m) { Forward("onMasterSwitched", callbacks_.onMasterSwitched, m); };
  cb.onRoomPropertyChanged = [this](const std::string& k, const Value& v, std::int32_t s) {
    Forward("onRoomPropertyChanged", callbacks_.onRoomPropertyChanged, k, v, s);
  };
  cb.onOperationFailed = [this](MessageId op, ErrorCode c, const std::string& m) {
    Forward("onOperationFailed", callbacks_.onOperationFailed, op, c, m);
  };
  cb.onInstantiate = [this](const NetworkObjectInfo& info) {
    OnInstantiate(info);
    Forward("onInstantiate", callbacks_.onInstantiate, info);
  };
  cb.onDestroy = [this](std::int32_t view, std::int32_t sender) {
    OnDestroy(view, sender);
    Forward("onDestroy", callbacks_.onDestroy, view, sender);
  };
  cb.onOwnershipChanged = [this](std::int32_t view, std::int32_t owner, std::int32_t sender) {
    Forward("onOwnershipChanged", callbacks_.onOwnershipChanged, view, owner, sender);
  };
  cb.onCall = [this](std::int32_t view, const std::string& method, const ValueArray& args, std::int32_t sender) {
    OnCall(view, method, args, sender);
    Forward("onCall", callbacks_.onCall, view, method, args, sender);
  };
  cb.onEvent = [this](std::uint8_t code, const Value& payload, std::int32_t sender) {
    Forward("onEvent", callbacks_.onEvent, code, payload, sender);
  };
  cb.onTransform = [this](std::int32_t view, std::uint32_t sequence, const std::vector<TransformSample>& samples,
                          std::int32_t sender) {
    OnTransform(view, sequence, samples, sender);
    Forward("onTransform", callbacks_.onTransform, view, sequence, samples, sender);
  };
}

NetworkService::~NetworkService() {
  // The World is going: nothing it owns may be touched from the client's last callbacks.
  client_.callbacks() = {};
}

void NetworkService::LogCallbackFailure(const char* what, const char* error) {
  LogError("[net] the {} callback threw: {}", what, error);
}

NetworkService* NetworkService::Current() {
  World* world = World::Current();
  return world != nullptr ? world->FindService<NetworkService>() : nullptr;
}

void NetworkService::BeginFrame() { client_.Service(); }

void NetworkService::AddWatcher(Handle<GameObject> object) {
  if (std::find(watchers_.begin(), watchers_.end(), object) == watchers_.end()) watchers_.push_back(object);
}

void NetworkService::RemoveWatcher(Handle<GameObject> object) {
  std::erase_if(watchers_, [&](Handle<GameObject> w) { return w == object || w.Get() == nullptr; });
}

void NetworkService::QueuePose(std::int32_t viewId, const std::vector<TransformSample>& samples) {
  // Slots past posesUsed_ keep their sample storage from earlier frames.
  if (posesUsed_ == poses_.size()) poses_.emplace_back();
  ViewPose& pose = poses_[posesUsed_++];
  pose.viewId = viewId;
  pose.samples = samples;
}

void NetworkService::EndFrame() {
  if (posesUsed_ == 0) return;
  auto queued = std::span(poses_).first(posesUsed_);
  posesUsed_ = 0;
  // Offline there is nobody to tell.
  if (!client_.InRoom() || client_.IsOfflineMode()) return;
  // Newest first within a view, so that the stable sort keeps the last pose queued for it.
  std::reverse(queued.begin(), queued.end());
  std::stable_sort(queued.begin(), queued.end(), [](const ViewPose& a, const ViewPose& b) { return a.viewId < b.viewId; });
  ++poseSequence_;
  std::size_t samples = 0;
  batch_.clear();
  const auto flush = [&] {
    if (!batch_.empty() && !client_.SendTransforms(poseSequence_, batch_))
      LogWarning("[net] a batch of {} poses was refused: a view is no longer ours", batch_.size());
    batch_.clear();
    samples = 0;
  };
  std::int32_t last = 0;
  for (const ViewPose& pose : queued) {
    // A view destroyed or handed over since it queued goes no further.
    if (pose.viewId == last || client_.ControllerOf(pose.viewId) != client_.localActor()) continue;
    last = pose.viewId;
    if (samples + pose.samples.size() > kMaxBatchSamples) flush();
    batch_.push_back(pose);
    samples += pose.samples.size();
  }
  flush();
}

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
  GameObject& holder = MakeHolder();
  GameObject* object = Spawn(templatePath, position, rotation, holder);
  if (object == nullptr) {
    world_.Destroy(holder);
    return nullptr;
  }
  // The object waits asleep under the holder until the client has given its views their ids.
  pendingLocal_ = object->handle();
  const auto ids = client_.Instantiate(templatePath, position, rotation, static_cast<int>(CountViews(*object)),
                                       std::move(data), isRoomObject);
  pendingLocal_ = {};
  if (ids.empty()) {
    world_.Destroy(holder);
    return nullptr;
  }
  Release(*object, holder);
  return object;
}

GameObject& NetworkService::MakeHolder() {
  // Inactive, so that nothing below it wakes yet; made in the active scene, which the released
  // object then belongs to as if instantiated there.
  GameObject& holder = world_.CreateObject("network spawn");
  holder.SetActive(false);
  return holder;
}

GameObject* NetworkService::Spawn(const std::string& templatePath, Vec3 position, float rotation,
                                  GameObject& holder) {
  try {
    GameObject& object = world_.Instantiate(templatePath, position, rotation, &holder);
    if (ViewsOf(object).empty()) object.AddComponent<NetworkView>();
    return &object;
  } catch (const std::exception& e) {
    // Calls on its views will be dropped, each with its line.
    LogError("[net] cannot instantiate {}: {}", templatePath, e.what());
    return nullptr;
  }
}

std::size_t NetworkService::CountViews(GameObject& object) { return ViewsOf(object).size(); }

void NetworkService::Release(GameObject& object, GameObject& holder) {
  object.SetParent(nullptr);
  world_.Destroy(holder);
}

void NetworkService::OnInstantiate(const NetworkObjectInfo& info) {
  GameObject* object = pendingLocal_.Get();
  pendingLocal_ = {};
  GameObject* holder = nullptr;
  if (object == nullptr) {
    holder = &MakeHolder();
    object = Spawn(info.templatePath, info.position, info.rotation, *holder);
    if (object == nullptr) {
      world_.Destroy(*holder);
      return;
    }
  }
  std::vector<NetworkView*> views = ViewsOf(*object);
  if (views.size() != info.viewIds.size()) {
    LogWarning("[net] {} has {} network views here and {} in the room; the extra ones stay off the network",
               info.templatePath, views.size(), info.viewIds.size());
  }
  for (std::size_t i = 0; i < views.size() && i < info.viewIds.size(); ++i) {
    if (views[i]->registered_) Unregister(*views[i]);
    views[i]->viewId_ = info.viewIds[i];
    views[i]->instance_ = object->handle();
    Register(*views[i]);
  }
  // Awake now: the views know their ids and owner, so a wake-time call (an identity sent to
  // the others) goes out on the right view.
  if (holder != nullptr) Release(*object, *holder);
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
  // The instantiated object, not its root: a pooled or parented copy must not take its parent along.
  // A scene object's view was never instantiated and is not the room's to destroy.
  GameObject* instance = view->instance_.Get();
  if (instance == nullptr) {
    LogWarning("[net] ignored the destroy of view {}: {} is a scene object", viewId, view->gameObject().Path());
    return;
  }
  GameObject& target = *instance;
  // Off the network now; the object itself goes at the end of the frame.
  for (NetworkView* v : ViewsOf(target)) {
    if (v->registered_) Unregister(*v);
  }
  world_.Destroy(target);
}

void NetworkService::OnCall(std::int32_t viewId, const std::string& method, const ValueArray& args,
                            std::int32_t sender) {
  NetworkView* view = FindView(viewId);
  if (view == nullptr) {
    LogWarning("[net] dropped remote call {} from actor {}: no view {} here", method, sender, viewId);
    return;
  }
  const Handle<GameObject> objectHandle = view->objectHandle();
  const std::int32_t owner = view->ownerActor();
  const bool senderIsMaster = sender == client_.masterActor();
  const RemoteCallInfo info{sender, viewId, owner != 0 ? owner == sender : senderIsMaster, senderIsMaster};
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
    } catch (...) {
      LogError("[net] remote call {} on {} threw", method, view->gameObject().Path());
    }
    // A receiver may have destroyed the object or its view.
    if (objectHandle.Get() == nullptr || FindView(viewId) == nullptr) return;
  }
  if (!received) {
    LogWarning("[net] dropped remote call {} from actor {}: nothing on {} receives it", method, sender,
               view->gameObject().Path());
  }
}

void NetworkService::OnTransform(std::int32_t viewId, std::uint32_t sequence,
                                 const std::vector<TransformSample>& samples, std::int32_t sender) {
  // States travel unreliably beside the reliable instantiation and may outrun it: an unknown
  // view is no fault.
  NetworkView* view = FindView(viewId);
  if (view == nullptr) return;
  auto* stream = view->gameObject().TryGet<NetworkTransform>();
  if (stream == nullptr) {
    LogWarning("[net] dropped a transform state from actor {}: {} has no transform stream", sender,
               view->gameObject().Path());
    return;
  }
  const std::int32_t owner = view->ownerActor();
  if (view->isMine() || sender != (owner != 0 ? owner : client_.masterActor())) {
    LogWarning("[net] dropped a transform state from actor {}: it does not own {}", sender, view->gameObject().Path());
    return;
  }
  stream->Receive(sender, sequence, samples);
}

}  // namespace engine::net
