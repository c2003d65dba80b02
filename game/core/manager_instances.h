#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/service.h"
#include "engine/core/type_ids.h"
#include "engine/core/world.h"

namespace game {

/// The World's one bound instance of each manager. A manager binds itself when it wakes and
/// unbinds when destroyed; the managers' static `instance` accessors read it back from the
/// current World, so two Worlds on two threads never see each other's managers.
class ManagerInstances : public engine::Service {
 public:
  /// The service of `world`, added on first use.
  static ManagerInstances& Of(engine::World& world) {
    if (auto* s = world.FindService<ManagerInstances>()) return *s;
    return world.AddService<ManagerInstances>();
  }

  template <class T>
  void Bind(T& manager) {
    const std::size_t slot = Slot<T>();
    if (slot >= bound_.size()) bound_.resize(slot + 1);
    bound_[slot] = manager.handle();
  }
  /// Forgets `manager` if it is the bound one; a newer instance stays bound.
  template <class T>
  void Unbind(T& manager) {
    const std::size_t slot = Slot<T>();
    if (slot < bound_.size() && bound_[slot] == manager.handle()) bound_[slot] = {};
  }
  template <class T>
  T* Get() const {
    const std::size_t slot = Slot<T>();
    // Only Bind<T> fills T's slot, and a handle outlived by its component reads null.
    return slot < bound_.size() ? static_cast<T*>(bound_[slot].Get()) : nullptr;
  }

 private:
  // The hit path asks for managers several times a hit: a type's slot is its engine type
  // number, so a look-up is an index, not a hash and a cast.
  template <class T>
  static std::size_t Slot() {
    return static_cast<std::size_t>(engine::TypeIds::IdOf<T>());
  }

  std::vector<engine::Handle<engine::Component>> bound_;
};

/// The bound instance of T in the current World, or null (no World, or none bound yet).
template <class T>
T* BoundInstance() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  auto* s = world->FindService<ManagerInstances>();
  return s ? s->Get<T>() : nullptr;
}

/// Binds in Awake and unbinds in OnDestroy; derive as `class X : public BoundManager<X>`.
template <class T>
class BoundManager : public engine::Component {
 public:
  static T* instance() { return BoundInstance<T>(); }
  void Awake() override { ManagerInstances::Of(world()).Bind<T>(static_cast<T&>(*this)); }
  void OnDestroy() override {
    if (auto* s = world().FindService<ManagerInstances>()) s->Unbind<T>(static_cast<T&>(*this));
  }
};

}  // namespace game
