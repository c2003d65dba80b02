#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/task_types.h"
#include "engine/bt/tree_instance.h"
#include "engine/core/handle.h"
#include "engine/core/service.h"

namespace engine {
class World;
}

namespace engine::bt {

class BehaviorTree;

/// Ticks every enabled BehaviorTree once per fixed step (0.02 s), in the order the trees woke,
/// after the components' FixedUpdate and before the physics step, so that forces and velocities
/// the tasks set act in the same step. Services step in the order they were added: add this one
/// before the physics service (asserted). Holds the task types and the loaded tree files.
class BehaviorTreeService : public Service {
 public:
  /// Registers the engine's task types and the tree component with the World's registry.
  explicit BehaviorTreeService(World& world);

  static BehaviorTreeService* Find(World& world);

  TaskTypes& taskTypes() { return taskTypes_; }
  /// Registers a game task type under `name`; add its fields on the returned builder.
  template <class T>
  reflect::TypeBuilder<T> RegisterTask(std::string name, ChildRule children = ChildRule::None) {
    return taskTypes_.Add<T>(registry_, std::move(name), children);
  }

  /// The loaded tree assets/BehaviorTree/<name>.json, read once. Throws AssetError.
  const TreeInstance& Tree(std::string_view name);

  void FixedStep() override;
  /// Called by a tree component when it wakes.
  void Add(Handle<BehaviorTree> tree) { trees_.push_back(tree); }

 private:
  World& world_;
  reflect::Registry& registry_;
  TaskTypes taskTypes_;
  std::map<std::string, std::unique_ptr<TreeInstance>, std::less<>> loaded_;
  std::vector<Handle<BehaviorTree>> trees_;
};

}  // namespace engine::bt
