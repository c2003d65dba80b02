#pragma once
#include "console/examples/example_cmd.h"
#include "console/examples/my_class.h"
#include "engine/core/handle.h"
#include "engine/core/service.h"

namespace console::examples {

/// The per-World state behind the examples' static members (no globals outside the World).
class ExampleState : public engine::Service {
 public:
  /// The current World's state, added on first use; throws std::logic_error without a current World.
  static ExampleState& Current();

  MyClass myObject;
  engine::Handle<ExampleCmd> instance;
};

}  // namespace console::examples
