#pragma once
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Component;

class World;

namespace detail {
/// One entry of a World's object or component table: the generation a handle must match and
/// the target (a GameObject or a Component), null while the slot is free.
struct HandleSlot {
  std::uint32_t generation = 1;
  void* target = nullptr;
};

/// A World's object and component tables; slot 0 of each stays empty.
struct HandleTables {
  std::vector<HandleSlot> objects;
  std::vector<HandleSlot> components;
};

/// The calling thread's current World and its tables, set when a World becomes current, so
/// that a handle resolves inline: handles are resolved tens of thousands of times a step.
struct ThreadWorld {
  World* world = nullptr;
  const HandleTables* tables = nullptr;
};
extern thread_local constinit ThreadWorld tThreadWorld;

/// Slot lookups in the current World; null when the slot's generation differs.
inline GameObject* ResolveObject(std::uint32_t index, std::uint32_t generation) {
  const HandleTables* t = tThreadWorld.tables;
  return t && index < t->objects.size() && t->objects[index].generation == generation
             ? static_cast<GameObject*>(t->objects[index].target)
             : nullptr;
}
inline Component* ResolveComponent(std::uint32_t index, std::uint32_t generation) {
  const HandleTables* t = tThreadWorld.tables;
  return t && index < t->components.size() && t->components[index].generation == generation
             ? static_cast<Component*>(t->components[index].target)
             : nullptr;
}
}  // namespace detail

/// A stored reference to an object or component of the current World: a slot index plus the
/// generation the slot had. Resolving after the target was destroyed gives null. The default
/// (generation 0) is the null handle. Resolution is O(1): one table lookup and a compare.
template <class T>
class Handle {
 public:
  constexpr Handle() = default;
  constexpr Handle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

  /// The target, or null when it was destroyed, never set, or belongs to another World.
  T* Get() const;
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }

  std::uint32_t index() const { return index_; }
  std::uint32_t generation() const { return generation_; }
  constexpr bool operator==(const Handle&) const = default;

  /// The same component as another type: null unless the target is a U (checked now).
  template <class U>
  Handle<U> As() const {
    static_assert(!std::is_same_v<T, GameObject> && !std::is_same_v<U, GameObject>);
    Component* c = detail::ResolveComponent(index_, generation_);
    return c && dynamic_cast<U*>(c) ? Handle<U>(index_, generation_) : Handle<U>();
  }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

template <class T>
T* Handle<T>::Get() const {
  if constexpr (std::is_same_v<T, GameObject>) {
    return detail::ResolveObject(index_, generation_);
  } else {
    // A non-null handle of type T is only ever made for a T (AddComponent, As, checked refs).
    return static_cast<T*>(detail::ResolveComponent(index_, generation_));
  }
}

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
  std::size_t operator()(const engine::Handle<T>& h) const noexcept {
    return (std::size_t(h.generation()) << 32) ^ h.index();
  }
};
