#pragma once
#include <cstdint>
#include <string_view>

#include "engine/net/value.h"

namespace game {

/// A component that receives remote calls on its object's view. Each such type declares its
/// methods once, in one table, and answers whether it knew the method.
class RemoteCallable {
 public:
  virtual ~RemoteCallable() = default;
  /// Runs the named method with the call's arguments from actor `sender`. False when this
  /// type has no such method. A bad argument list is the receiver's to drop with a log line.
  virtual bool ReceiveCall(std::string_view method, const engine::net::ValueArray& args, std::int32_t sender) = 0;
};

}  // namespace game
