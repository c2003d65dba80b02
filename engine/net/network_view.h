#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/net/network_client.h"
#include "engine/net/protocol.h"
#include "engine/net/value_convert.h"

namespace engine::reflect {
class Registry;
}

namespace engine::net {

class NetworkService;

/// The network identity of an object: its view id, owner actor and whether this client runs
/// it. Remote calls go out through it and arrive at the remote-callable methods of the
/// components on its object (see RemoteCallTable). A view of a network-instantiated object
/// gets its id from the room; a scene object's view carries an authored `viewId` instead.
class NetworkView : public Component {
 public:
  /// Registers the component type and its `viewId` field for templates and scenes.
  static void RegisterType(reflect::Registry& registry);

  std::int32_t viewId() const { return viewId_; }
  /// The owning actor; 0 for a room or scene object, which the master runs.
  std::int32_t ownerActor() const;
  /// True when this client runs the object: its owner, or the master for a room object.
  bool isMine() const;

  /// Calls `method` on this view's object for `target`. All runs the local receivers at once,
  /// inside this call, then goes to the others. False (with a log line) when not in a room.
  template <class... A>
  bool RPC(const std::string& method, CallTarget target, const A&... args) {
    return Send(method, target, ValueArray{ToValue(args)...});
  }
  bool Send(const std::string& method, CallTarget target, ValueArray args);

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class NetworkService;
  NetworkService* Service() const;

  std::int32_t viewId_ = 0;
  bool registered_ = false;
  // The object made for the network instantiation this view belongs to (null for scene views).
  Handle<GameObject> instance_;
  // The last `isMine` answer and what it was worked out under.
  mutable bool mineCached_ = false;
  mutable bool mine_ = false;
  mutable std::int32_t mineViewId_ = 0;
  mutable NetworkClient::OwnershipStamp mineStamp_;
};

}  // namespace engine::net
