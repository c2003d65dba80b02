/*
 * Passes a component's enabling and routines on to the World and its scheduler, and derives a type
 * name for messages, from the registry first and from the C++ type otherwise.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/world.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  if (World* w = World::Current(); w && object_.Get()) {
    w->SetComponentEnabled(*this, enabled);
  } else {
    // Without a World or an attached object only the flag is kept, and no callback runs from here.
    enabled_ = enabled;
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A routine needs a live, active owner; on an inactive object it would be stopped at once.
  if (!object_.Get() || !gameObject().activeInHierarchy()) return {};
  return world().routines().Start(std::move(routine), self_);
}

void Component::StopAllRoutines() { world().routines().StopOwnedBy(self_); }

std::string Component::TypeName() const {
  if (World* w = World::Current())
    if (const auto* t = w->registry().Find(typeid(*this))) return t->name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && name ? name.get() : typeid(*this).name();
  // "engine::physics::Rigidbody2D" becomes "Rigidbody2D"; a name with no "::" stays whole.
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
