#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/net/network_client.h"
#include "engine/net/remote_call_table.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace engine::net {

class NetworkView;

/// The World's room-service client. Serviced at step 1 of the frame, so that every callback,
/// remote call and event is dispatched on the World's thread before the fixed steps. It
/// makes network-instantiated objects from their templates, keeps the views by id and hands
/// remote calls to the receivers their component types declared.
///
/// The client's own callbacks belong to this service: set yours on callbacks(), which get
/// everything after the service has done its part.
class NetworkService : public Service {
 public:
  explicit NetworkService(World& world);
  ~NetworkService() override;

  /// The network service of the calling thread's World, or null.
  static NetworkService* Current();

  NetworkClient& client() { return client_; }
  const NetworkClient& client() const { return client_; }
  NetworkCallbacks& callbacks() { return callbacks_; }

  /// Declares T's remote-callable methods (T::RemoteCalls) to this World. Once per type.
  template <class T>
  void RegisterRemoteCalls() {
    auto table = std::make_unique<RemoteCallTable<T>>();
    T::RemoteCalls(*table);
    client_.methods().Add(table->Names());
    tables_[typeid(T)] = std::move(table);
  }

  /// Whether a type declared to this World receives the method.
  bool Receives(const std::string& method) const {
    for (const auto& [type, table] : tables_)
      if (table->Find(method)) return true;
    return false;
  }

  /// Instantiates the template for the whole room: here at once, then on the others; its
  /// NetworkViews get fresh view ids (a root view is added when it has none). Null on failure.
  GameObject* Instantiate(const std::string& templatePath, Vec3 position, float rotation, ValueArray data = {},
                          bool isRoomObject = false);
  /// Destroys a network-instantiated object here and on the others; only its controller may.
  bool Destroy(GameObject& object);
  /// The view with that id here, or null.
  NetworkView* FindView(std::int32_t viewId) const;
  /// The data the object was instantiated with; empty for an unknown view.
  const ValueArray& InstantiationData(std::int32_t viewId) const;

  /// Queues the pose of a view this client controls for the frame's batch, which goes at the
  /// end of the frame as few unreliable messages (each small enough for one datagram). A view
  /// queued twice in a frame goes with its last pose.
  void QueuePose(std::int32_t viewId, const std::vector<TransformSample>& samples);

  /// The objects the players look from, for the transform streams' far rule; a destroyed one
  /// reads as null until it is removed.
  const std::vector<Handle<GameObject>>& watchers() const { return watchers_; }
  void AddWatcher(Handle<GameObject> object);
  void RemoveWatcher(Handle<GameObject> object);

  void BeginFrame() override;
  void EndFrame() override;

 private:
  friend class NetworkView;
  void Register(NetworkView& view);
  void Unregister(NetworkView& view);
  void OnInstantiate(const NetworkObjectInfo& info);
  void OnDestroy(std::int32_t viewId, std::int32_t sender);
  void OnCall(std::int32_t viewId, const std::string& method, const ValueArray& args, std::int32_t sender);
  void OnTransform(std::int32_t viewId, std::uint32_t sequence, const std::vector<TransformSample>& samples,
                   std::int32_t sender);
  GameObject& MakeHolder();
  GameObject* Spawn(const std::string& templatePath, Vec3 position, float rotation, GameObject& holder);
  static std::size_t CountViews(GameObject& object);
  /// Moves the object out of its holder to the top of the scene, which wakes it.
  void Release(GameObject& object, GameObject& holder);
  /// Calls a game callback; what it throws is logged and stops only that callback.
  template <class F, class... A>
  void Forward(const char* what, const F& callback, const A&... args) {
    if (!callback) return;
    try {
      callback(args...);
    } catch (const std::exception& e) {
      LogCallbackFailure(what, e.what());
    }
  }
  static void LogCallbackFailure(const char* what, const char* error);

  World& world_;
  NetworkClient client_;
  NetworkCallbacks callbacks_;
  std::unordered_map<std::int32_t, Handle<NetworkView>> views_;
  std::unordered_map<std::type_index, std::unique_ptr<RemoteCallTableBase>> tables_;
  // The object a local Instantiate is making while the client reports it.
  Handle<GameObject> pendingLocal_;
  // The frame's poses, and the batch being sent; both keep their capacity.
  std::vector<ViewPose> poses_;
  std::size_t posesUsed_ = 0;
  std::vector<ViewPose> batch_;
  std::uint32_t poseSequence_ = 0;
  std::vector<Handle<GameObject>> watchers_;
};

}  // namespace engine::net
