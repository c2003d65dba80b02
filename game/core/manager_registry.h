#pragma once
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/core/world.h"

namespace game {

/// The managers of one World, by type: each manager binds itself here when it wakes, and the
/// static `instance` accessors read the current World's registry. A later binding of the same
/// type replaces the earlier one; a destroyed manager reads as null. Lookups are one hash probe
/// and one handle resolution.
class ManagerRegistry : public engine::Service {
 public:
  /// The registry of `world`, added on first use.
  static ManagerRegistry& Of(engine::World& world) {
    if (auto* r = world.FindService<ManagerRegistry>()) return *r;
    return world.AddService<ManagerRegistry>();
  }

  template <class T>
  void Bind(const T& manager) {
    bound_[typeid(T)] = manager.handle();
  }
  /// Forgets `manager` if it is still the bound one of its type.
  template <class T>
  void Unbind(const T& manager) {
    auto it = bound_.find(typeid(T));
    if (it != bound_.end() && it->second == manager.handle()) bound_.erase(it);
  }
  /// The bound manager, resolved in the current World; null when none is bound or it was destroyed.
  template <class T>
  T* Find() const {
    auto it = bound_.find(typeid(T));
    return it == bound_.end() ? nullptr : static_cast<T*>(it->second.Get());
  }

 private:
  std::unordered_map<std::type_index, engine::Handle<engine::Component>> bound_;
};

/// The manager of type T bound in the calling thread's current World, or null.
template <class T>
T* CurrentManager() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  auto* registry = world->FindService<ManagerRegistry>();
  return registry ? registry->Find<T>() : nullptr;
}

}  // namespace game
