#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/bt/shared_variable.h"
#include "engine/bt/tree_instance.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::net {
class NetworkView;
}

namespace engine::bt {

/// An authored value for one of the tree's shared variables on this object (`{"name": "Speed",
/// "value": 3}`), applied over the tree file's default when the tree is built.
struct SharedVariableOverride {
  std::string name;
  nlohmann::ordered_json value;
};

/// Runs the behaviour tree assets/BehaviorTree/<tree>.json on its object, one tick per fixed
/// step (see BehaviorTreeService). Each object runs its own copy of the tasks and variables.
/// Disabling it, or deactivating its object, ends the running tasks and stops the routines they
/// started; the next enable starts again from the root. A tree that fails to load leaves the
/// component idle with one log line.
class BehaviorTree : public Component {
 public:
  /// The tree asset name: "Enemy" is assets/BehaviorTree/Enemy.json.
  std::string tree;
  /// Ticked only where the object's NetworkView is mine (always when it has no view).
  bool tickWhenOwnedOnly = true;
  std::vector<SharedVariableOverride> variables;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Ends the running tasks; the next tick starts from the root.
  void Restart();
  /// The shared variable `name` when it exists and holds a T; null otherwise. O(n) by name: look
  /// it up once and keep using it, the slot lives as long as the loaded tree.
  template <class T>
  T* FindVariable(std::string_view name) {
    return Load() ? instance_->variables().Find<T>(name) : nullptr;
  }
  /// The slot of the shared variable `name` (loading the tree now if it was not tried yet), or
  /// -1 when there is none. O(n) by name; a loaded tree keeps its slots for its whole life.
  int VariableSlot(std::string_view name) { return Load() ? instance_->variables().IndexOf(name) : -1; }
  /// The variable in `slot` when it holds a T; null otherwise (a bad slot included). O(1).
  template <class T>
  T* VariableAt(int slot) {
    if (!instance_ || slot < 0 || static_cast<std::size_t>(slot) >= instance_->variables().all().size()) return nullptr;
    return std::get_if<T>(&instance_->variables().all()[static_cast<std::size_t>(slot)].value);
  }
  /// Writes a shared variable; a missing name or another type is refused with one log line.
  bool SetVariable(std::string_view name, const SharedValue& value);

  /// Whether the tree is loaded (loading it now if it was not tried yet).
  bool Load();
  /// One tick of the tree. Called by the service each fixed step.
  void Tick();

 private:
  std::unique_ptr<TreeInstance> instance_;
  Handle<net::NetworkView> view_;
  bool loadTried_ = false;
  bool wasTicked_ = false;
};

}  // namespace engine::bt
