#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/net/remote_call_table.h"

namespace engine::reflect {
class Registry;
}

namespace game {

/// How an identity is made.
enum class UUIDType {
  ReadWrite = 0,   ///< a fresh GUID each time the object wakes on its owner
  DoNotPerst = 1,  ///< the identity stored in the template
  None = 2,        ///< the identity stored in the template, left untouched
};

/// The text identity that names a networked object on every client. The owner makes it when
/// the object wakes and sends it to the others buffered, so later joiners get it too. A pooled
/// object keeps it while parked and re-used.
class UUID : public engine::Component {
 public:
  /// Longest identity accepted from a peer.
  static constexpr std::size_t kMaxIdBytes = 64;

  UUIDType uuidType = UUIDType::ReadWrite;

  const std::string& ID() const { return id_; }
  /// Sets the identity and keeps the World's index in step.
  void SetID(std::string id);
  /// `ReadWrite` only: a new GUID text. The other types keep `ID`.
  void ReSetUUID();

  /// On the owner of the object's view (or on an object without one): `ReSetUUID`, and with
  /// a view "SyncInitializeUUID" to the others, buffered. Elsewhere nothing: the identity
  /// arrives by that call.
  void Awake() override;
  void OnDestroy() override;
  /// "SyncInitializeUUID" (text uuid): the identity, accepted only from the view's owner.
  static void RemoteCalls(engine::net::RemoteCallTable<UUID>& calls);
  /// Registers the component and its fields ("uuidType", "ID").
  static void Register(engine::reflect::Registry& registry);

 private:
  void SyncInitializeUUID(const engine::net::RemoteCallInfo& info, std::string uuid);

  std::string id_;
  bool indexed_ = false;
};

}  // namespace game
