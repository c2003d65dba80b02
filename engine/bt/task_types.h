#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/bt/task.h"
#include "engine/reflect/registry.h"

namespace engine::bt {

/// How many children a task type takes in a tree file.
enum class ChildRule { None, One, Any };

/// A task type that tree files can name.
struct TaskType {
  std::string name;
  std::type_index type = typeid(void);
  ChildRule children = ChildRule::None;
  std::unique_ptr<Task> (*make)() = nullptr;
};

/// The task types of one World by name: the composites and decorators of the engine, and the
/// game's own tasks. Fields of a task type go through the reflection registry.
class TaskTypes {
 public:
  /// Registers `T` under `name`; add its authored fields on the returned builder.
  template <class T>
  reflect::TypeBuilder<T> Add(reflect::Registry& registry, std::string name, ChildRule children = ChildRule::None) {
    static_assert(std::is_base_of_v<Task, T>);
    types_.push_back({name, typeid(T), children, [] { return std::unique_ptr<Task>(std::make_unique<T>()); }});
    return registry.Record<T>(std::move(name));
  }
  /// The type registered under `name`, or null. O(n) over the types: for loading only.
  const TaskType* Find(std::string_view name) const {
    for (const auto& t : types_)
      if (t.name == name) return &t;
    return nullptr;
  }

 private:
  std::vector<TaskType> types_;
};

}  // namespace engine::bt
