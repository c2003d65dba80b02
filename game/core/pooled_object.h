#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

/// The pool's mark on an object it made: its key, whether it came from the network pool, and
/// whether it is parked now. Lets the pool refuse a second hand-out or a second return.
class PooledObject : public engine::Component {
 public:
  std::string key;
  bool networked = false;
  bool parked = false;
};

}  // namespace game
