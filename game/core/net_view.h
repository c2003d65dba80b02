#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/net/protocol.h"

namespace game {

/// The network identity of an object made through `NetworkSession`: its first view id. The
/// owner is the room's, read at each use.
class NetView : public engine::Component {
 public:
  std::int32_t viewId = 0;

  /// The actor that controls the view now (the owner; the master for room objects), 0 when
  /// the room no longer knows it.
  std::int32_t Owner() const;
  /// Whether this client controls the view. Offline every view is mine.
  bool IsMine() const;
  /// Sends a remote call on this view (All also runs here at once).
  bool Call(const std::string& method, engine::net::CallTarget target, engine::net::ValueArray args) const;
};

}  // namespace game
