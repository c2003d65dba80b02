#pragma once
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/service.h"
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
    bound_[typeid(T)] = manager.handle();
  }
  /// Forgets `manager` if it is the bound one; a newer instance stays bound.
  template <class T>
  void Unbind(T& manager) {
    auto it = bound_.find(typeid(T));
    if (it != bound_.end() && it->second == manager.handle()) bound_.erase(it);
  }
  template <class T>
  T* Get() const {
    auto it = bound_.find(typeid(T));
    return it == bound_.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
  }

 private:
  std::unordered_map<std::type_index, engine::Handle<engine::Component>> bound_;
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
