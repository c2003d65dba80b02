#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/net/network_client.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace game {

/// The room-service client of one World and the objects it made: serviced at the start of
/// every frame, it builds the objects the room instantiates (from their templates), destroys
/// them with the room, and hands remote calls to the `RemoteCallable` components of the view's
/// object and events to the listeners.
class NetworkSession : public engine::Service {
 public:
  using EventListener = std::function<void(std::uint8_t code, const engine::net::Value& payload, std::int32_t sender)>;

  explicit NetworkSession(engine::World& world);
  ~NetworkSession() override;
  /// The session of `world`, added on first use.
  static NetworkSession& Of(engine::World& world);
  /// The session of the current World, or null.
  static NetworkSession* Current();

  engine::net::NetworkClient& client() { return client_; }
  void BeginFrame() override { client_.Service(); }

  /// Instantiates a template on the network, owned here. With `parkedOnOthers` the other
  /// clients keep their copy inactive until the owner shows it. Null on failure.
  engine::GameObject* Instantiate(std::string_view templatePath, engine::Vec3 position, float rotation,
                                  bool parkedOnOthers);
  /// Destroys a network object on every client; false when it is not one or not ours.
  bool Destroy(engine::GameObject& object);
  /// The object of a view, or null.
  engine::GameObject* FindByView(std::int32_t viewId) const;

  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

 private:
  void OnInstantiate(const engine::net::NetworkObjectInfo& info);
  void OnDestroy(std::int32_t viewId);
  void OnCall(std::int32_t viewId, const std::string& method, const engine::net::ValueArray& args, std::int32_t sender);
  void OnEvent(std::uint8_t code, const engine::net::Value& payload, std::int32_t sender);

  engine::World& world_;
  engine::net::NetworkClient client_;
  std::unordered_map<std::int32_t, engine::Handle<engine::GameObject>> byView_;
  struct Listener {
    int id;
    EventListener fn;
  };
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
};

}  // namespace game
