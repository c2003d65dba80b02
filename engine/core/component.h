#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/handle.h"

namespace engine {

class World;
class GameObject;
class Routine;
struct RoutineHandle;
namespace physics {
class Collider2D;
struct Collision2D;
}  // namespace physics

/// The per-step passes, as bits of a component's step-hook mask.
enum StepHook : std::uint8_t {
  kFixedUpdateHook = 1,
  kUpdateHook = 2,
  kLateUpdateHook = 4,
  kAllStepHooks = kFixedUpdateHook | kUpdateHook | kLateUpdateHook,
};

/// The physics callbacks, as bits of a component's contact-hook mask.
enum ContactHook : std::uint8_t {
  kTriggerEnterHook = 1,
  kTriggerStayHook = 2,
  kTriggerExitHook = 4,
  kCollisionEnterHook = 8,
  kCollisionStayHook = 16,
  kCollisionExitHook = 32,
  kAllContactHooks = 63,
};

/// Behaviour attached to a GameObject. The World calls the virtuals in this order:
///  - `Awake` once, when the component exists on an object that is active in the hierarchy
///    (at AddComponent, or when the object first becomes active);
///  - `OnEnable` each time it becomes enabled and active; `OnDisable` each time it stops being so;
///  - `Start` once, before its first `FixedUpdate` or `Update`;
///  - `FixedUpdate` every fixed step (0.02 s of game time), `Update` and `LateUpdate` every frame,
///    while enabled and active, in creation order of the components;
///  - `OnDestroy` once, at the end of the frame in which it (or its object) was destroyed, if it woke.
/// A component added during a callback wakes at once but joins the per-step passes from the next
/// pass; a component destroyed during a pass gets no further per-step calls.
class Component {
 public:
  virtual ~Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// Physics callbacks, after each physics step, on the components of the collider's object (and
  /// of its body's object when that differs). The argument names the other collider; a collision
  /// also carries the contact points. Stay repeats every step while touching; Exit also comes at
  /// once when the other collider is disabled or destroyed.
  virtual void OnTriggerEnter2D(const physics::Collider2D&) {}
  virtual void OnTriggerStay2D(const physics::Collider2D&) {}
  virtual void OnTriggerExit2D(const physics::Collider2D&) {}
  virtual void OnCollisionEnter2D(const physics::Collision2D&) {}
  virtual void OnCollisionStay2D(const physics::Collision2D&) {}
  virtual void OnCollisionExit2D(const physics::Collision2D&) {}

  /// Hierarchy callbacks, at once, on every component not being destroyed. OnParentChanged comes
  /// on the moved object's components after it changed parent; `oldParent` (null for a root) is
  /// still alive, so a component can tell the tree it left. OnSiblingOrderChanged comes on the
  /// moved object's components and then its parent's, after its place among its siblings changed.
  virtual void OnParentChanged(GameObject* /*oldParent*/) {}
  virtual void OnSiblingOrderChanged() {}

  /// The object this component is attached to. Valid for the component's whole life.
  GameObject& gameObject() const {
    GameObject* o = object_.Get();
    assert(o && "Component::gameObject: the component is not attached in the current World");
    return *o;
  }
  Handle<GameObject> objectHandle() const { return object_; }
  /// This component's own handle.
  Handle<Component> handle() const { return self_; }
  template <class T>
  Handle<T> HandleAs() const { return self_.As<T>(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, awake, and its object active in the hierarchy.
  bool isActiveAndEnabled() const { return activeAndEnabled_; }
  bool isDestroyPending() const { return destroyPending_; }
  /// The physics callbacks the concrete type overrides (ContactHook bits): the physics calls
  /// only those.
  std::uint8_t contactHooks() const { return contactHooks_; }

  /// Starts a routine owned by this component: it runs at once up to its first wait, and stops
  /// when the object is deactivated or destroyed, or through the returned handle.
  RoutineHandle StartRoutine(Routine routine);
  /// Stops every routine started on this component.
  void StopAllRoutines();

  World& world() const { return *detail::tThreadWorld.world; }
  /// The component's type name for messages ("Rigidbody2D").
  std::string TypeName() const;
  /// The concrete type's id in TypeIds (-1 until the component is attached), for casts that
  /// skip the dynamic_cast: `TypeIds::Cast<T>(c, c.typeId())`.
  int typeId() const { return typeId_; }

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;
  Handle<GameObject> object_;
  Handle<Component> self_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool activeAndEnabled_ = false;
  bool destroyPending_ = false;
  int routineCount_ = 0;
  int typeId_ = -1;  // of the concrete type, for TypeIds
  // The per-step passes the concrete type overrides; one made without MakeComponent takes all.
  std::uint8_t stepHooks_ = kAllStepHooks;
  std::uint8_t contactHooks_ = kAllContactHooks;

  template <class T, class... Args>
  friend std::unique_ptr<T> MakeComponent(Args&&... args);
};

namespace detail {
using StepCallback = void (Component::*)();
using TriggerCallback = void (Component::*)(const physics::Collider2D&);
using CollisionCallback = void (Component::*)(const physics::Collision2D&);
// Inherits<hook><T>: T takes the hook from Component itself. A hook T hides (private,
// overloaded) reads as overridden, which only costs a call.
#define ENGINE_INHERITS_HOOK(hook, callback) \
  template <class T>                           \
  concept Inherits##hook = requires { requires std::is_same_v<decltype(&T::hook), callback>; };
ENGINE_INHERITS_HOOK(FixedUpdate, StepCallback)
ENGINE_INHERITS_HOOK(Update, StepCallback)
ENGINE_INHERITS_HOOK(LateUpdate, StepCallback)
ENGINE_INHERITS_HOOK(OnTriggerEnter2D, TriggerCallback)
ENGINE_INHERITS_HOOK(OnTriggerStay2D, TriggerCallback)
ENGINE_INHERITS_HOOK(OnTriggerExit2D, TriggerCallback)
ENGINE_INHERITS_HOOK(OnCollisionEnter2D, CollisionCallback)
ENGINE_INHERITS_HOOK(OnCollisionStay2D, CollisionCallback)
ENGINE_INHERITS_HOOK(OnCollisionExit2D, CollisionCallback)
#undef ENGINE_INHERITS_HOOK
}  // namespace detail

/// The per-step passes T (or a base between it and Component) overrides.
template <class T>
constexpr std::uint8_t StepHooksOf() {
  static_assert(std::is_base_of_v<Component, T>);
  return (detail::InheritsFixedUpdate<T> ? 0 : kFixedUpdateHook) | (detail::InheritsUpdate<T> ? 0 : kUpdateHook) |
         (detail::InheritsLateUpdate<T> ? 0 : kLateUpdateHook);
}

/// The physics callbacks T (or a base between it and Component) overrides, read the same way.
template <class T>
constexpr std::uint8_t ContactHooksOf() {
  static_assert(std::is_base_of_v<Component, T>);
  return (detail::InheritsOnTriggerEnter2D<T> ? 0 : kTriggerEnterHook) |
         (detail::InheritsOnTriggerStay2D<T> ? 0 : kTriggerStayHook) |
         (detail::InheritsOnTriggerExit2D<T> ? 0 : kTriggerExitHook) |
         (detail::InheritsOnCollisionEnter2D<T> ? 0 : kCollisionEnterHook) |
         (detail::InheritsOnCollisionStay2D<T> ? 0 : kCollisionStayHook) |
         (detail::InheritsOnCollisionExit2D<T> ? 0 : kCollisionExitHook);
}

/// Makes a T that the World steps only in the passes T overrides, and that hears only the
/// physics callbacks T overrides. Every place that knows the concrete type (AddComponent, the
/// registry's factory) makes components through this.
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->stepHooks_ = StepHooksOf<T>();
  c->contactHooks_ = ContactHooksOf<T>();
  return c;
}

}  // namespace engine
