/*
 * Looks up the examples' state in the current World and adds it when missing, so later calls in
 * that World share one instance.
 */
#include "console/examples/example_state.h"

#include <stdexcept>

#include "engine/core/world.h"

namespace console::examples {

ExampleState& ExampleState::Current() {
  engine::World* world = engine::World::Current();
  if (world == nullptr) throw std::logic_error("the console examples need a current World");
  if (ExampleState* state = world->FindService<ExampleState>()) return *state;
  return world->AddService<ExampleState>();
}

}  // namespace console::examples
