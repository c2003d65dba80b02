/*
 * Keeps one World in step with the room through the client's callbacks. Outgoing requests go to
 * the client, and OnInstantiate and OnDestroy do the actual building and removing of objects. The
 * view id ties the two sides together: byView_ maps it to a handle that may have gone stale, so
 * lookups can give null. Remote calls and events run other code that may change the lists being
 * walked, so both work from a snapshot.
 */
#include "game/core/network_session.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/net_view.h"
#include "game/core/remote_callable.h"
#include "game/core/uuid.h"

namespace game {

namespace net = engine::net;
using engine::GameObject;

NetworkSession::NetworkSession(engine::World& world) : world_(world) {
  auto& cb = client_.callbacks();
  cb.onInstantiate = [this](const net::NetworkObjectInfo& info) { OnInstantiate(info); };
  cb.onDestroy = [this](std::int32_t viewId, std::int32_t) { OnDestroy(viewId); };
  cb.onCall = [this](std::int32_t viewId, const std::string& method, const net::ValueArray& args,
                     std::int32_t sender) { OnCall(viewId, method, args, sender); };
  cb.onEvent = [this](std::uint8_t code, const net::Value& payload, std::int32_t sender) {
    OnEvent(code, payload, sender);
  };
}

NetworkSession::~NetworkSession() {
  // The World is going: its objects must not be touched by the client's farewell.
  client_.callbacks() = {};
}

NetworkSession& NetworkSession::Of(engine::World& world) {
  if (auto* s = world.FindService<NetworkSession>()) return *s;
  return world.AddService<NetworkSession>(world);
}

NetworkSession* NetworkSession::Current() {
  engine::World* world = engine::World::Current();
  return world ? world->FindService<NetworkSession>() : nullptr;
}

// The object is looked up here, not built: it is found only if the client has run OnInstantiate
// for the new view by the time its call returns. A template that failed there leaves no entry, so
// the result is null.
GameObject* NetworkSession::Instantiate(std::string_view templatePath, engine::Vec3 position, float rotation,
                                        bool parkedOnOthers) {
  net::ValueArray data;
  // Travels as the first data value, which OnInstantiate compares with true; without the flag the
  // data stays empty.
  if (parkedOnOthers) data.emplace_back(true);
  auto views = client_.Instantiate(std::string(templatePath), {position.x, position.y, position.z}, rotation, 1,
                                   std::move(data));
  return views.empty() ? nullptr : FindByView(views.front());
}

// Only asks the client; the object and its byView_ entry go when OnDestroy is called for the view.
bool NetworkSession::Destroy(GameObject& object) {
  auto* view = object.TryGet<NetView>();
  if (!view || !view->IsMine()) return false;
  return client_.Destroy(view->viewId);
}

GameObject* NetworkSession::FindByView(std::int32_t viewId) const {
  auto it = byView_.find(viewId);
  return it == byView_.end() ? nullptr : it->second.Get();
}

int NetworkSession::AddEventListener(EventListener listener) {
  // Ids count up from 1 and are not reused, so an id held in OnEvent's snapshot cannot come to
  // mean another listener.
  listeners_.push_back({nextListener_, std::move(listener)});
  return nextListener_++;
}

void NetworkSession::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void NetworkSession::OnInstantiate(const net::NetworkObjectInfo& info) {
  // Without a view id no later call or destroy could find the object, so none is built.
  if (info.viewIds.empty()) return;
  GameObject* object = nullptr;
  try {
    object = &world_.Instantiate(info.templatePath, {info.position.x, info.position.y, info.position.z}, info.rotation);
  } catch (const std::exception& e) {
    engine::LogError("[net] cannot make network object {}: {}", info.templatePath, e.what());
    return;
  }
  object->AddComponent<NetView>().viewId = info.viewIds.front();
  byView_[info.viewIds.front()] = object->handle();
  const bool parked = !info.data.empty() && info.data.front() == net::Value(true);
  // A pooled copy of another client's object waits hidden until its owner shows it.
  if (parked && info.owner != client_.localActor()) object->SetActive(false);
  // Comes last, so the view id, the byView_ entry and the active state are already set when these
  // components are told.
  for (UUID* uuid : object->GetComponents<UUID>()) uuid->OnNetworkInstantiate();
}

void NetworkSession::OnDestroy(std::int32_t viewId) {
  auto it = byView_.find(viewId);
  if (it == byView_.end()) return;
  if (GameObject* object = it->second.Get()) world_.Destroy(*object);
  byView_.erase(it);
}

void NetworkSession::OnCall(std::int32_t viewId, const std::string& method, const net::ValueArray& args,
                            std::int32_t sender) {
  GameObject* object = FindByView(viewId);
  if (!object || object->isDestroyPending()) {
    engine::LogWarning("[net] call {} on unknown view {} dropped", method, viewId);
    return;
  }
  // Handles instead of pointers, because a receiver may destroy the object or some of its
  // components while the call is being handed round.
  const engine::Handle<GameObject> handle = object->handle();
  std::vector<engine::Handle<engine::Component>> receivers;
  for (const auto& c : object->components())
    if (dynamic_cast<RemoteCallable*>(c.get())) receivers.push_back(c->handle());
  bool handled = false;
  for (auto h : receivers) {
    engine::Component* c = h.Get();
    if (!c) continue;
    try {
      // ReceiveCall stands left of the ||, so later receivers still get the call after one has
      // handled it; the other way round they would be skipped.
      handled = dynamic_cast<RemoteCallable*>(c)->ReceiveCall(method, args, sender) || handled;
    } catch (const std::exception& e) {
      GameObject* o = handle.Get();
      engine::LogError("[net] call {} on {} failed: {}", method, o ? o->Path() : std::string("?"), e.what());
    }
  }
  if (!handled) engine::LogWarning("[net] no receiver of {} on view {}", method, viewId);
}

void NetworkSession::OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) {
  // Listeners may add or remove listeners while they run. The ids are copied first and looked up
  // again one by one: one removed meanwhile is skipped, one added waits for the next event.
  std::vector<int> ids;
  for (const auto& l : listeners_) ids.push_back(l.id);
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    // A copy, so a listener that removes itself does not destroy the function it is running in.
    auto fn = it->fn;
    try {
      fn(code, payload, sender);
    } catch (const std::exception& e) {
      engine::LogError("[net] event {} receiver failed: {}", int(code), e.what());
    }
  }
}

}  // namespace game
