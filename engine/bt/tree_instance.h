#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/bt/shared_variable.h"
#include "engine/bt/task.h"
#include "engine/bt/task_types.h"
#include "engine/core/handle.h"
#include "engine/reflect/registry.h"

namespace engine::bt {

class BehaviorTree;

/// The deepest nesting and the most nodes a tree file may have.
constexpr int kMaxTreeDepth = 64;
constexpr int kMaxTreeNodes = 1000;

/// The tasks and shared variables of one tree: the loaded original of a file, or one object's
/// own copy of it. Tasks sit in depth-first order; the first is the root.
class TreeInstance {
 public:
  /// Builds a tree from a file's JSON, `{"variables": [...], "root": {...}}`. Throws AssetError
  /// naming the file and JSON path for an unknown task type or field, a bad variable, a decorator
  /// without exactly one child, more than kMaxTreeDepth levels or kMaxTreeNodes nodes.
  static std::unique_ptr<TreeInstance> Load(const nlohmann::ordered_json& json, const std::string& file,
                                            const TaskTypes& types, const reflect::Registry& registry);
  /// A copy with its own tasks and variables, run by the tree component `owner`.
  std::unique_ptr<TreeInstance> Copy(const reflect::Registry& registry, Handle<BehaviorTree> owner) const;

  Task& root() { return *nodes_.front().task; }
  SharedVariables& variables() { return variables_; }
  std::size_t size() const { return nodes_.size(); }

 private:
  struct Node {
    std::unique_ptr<Task> task;
    const TaskType* type = nullptr;
    const reflect::Type* reflected = nullptr;
    int parent = -1;
  };
  void ReadVariables(const nlohmann::ordered_json& list, const reflect::Registry& registry, reflect::ReadContext& ctx);
  void Build(const nlohmann::ordered_json& node, int parent, int depth, const TaskTypes& types,
             const reflect::Registry& registry, reflect::ReadContext& ctx);
  void LinkChildren();

  SharedVariables variables_;
  std::vector<Node> nodes_;
};

/// Reads a shared variable's authored value into `value` (which holds the variable's type).
void ReadSharedValue(SharedValue& value, const nlohmann::ordered_json& json, const reflect::Registry& registry,
                     reflect::ReadContext& ctx);

}  // namespace engine::bt
