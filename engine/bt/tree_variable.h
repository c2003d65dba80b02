#pragma once
#include <string>
#include <utility>

#include "engine/bt/behavior_tree.h"
#include "engine/core/handle.h"

namespace engine::bt {

/// A shared variable that a component reads from a tree every step: found by name the first
/// time it is asked of a tree, then read by slot. Asked of another tree component, it looks the
/// name up again. The value itself is read anew at each Get.
template <class T>
class TreeVariable {
 public:
  explicit TreeVariable(std::string name) : name_(std::move(name)) {}

  /// The variable of `tree` when it exists and holds a T; null otherwise or without a tree.
  T* Get(Handle<BehaviorTree> tree) {
    BehaviorTree* t = tree.Get();
    if (!t) return nullptr;
    if (tree != tree_) {
      tree_ = tree;
      slot_ = t->VariableSlot(name_);
    }
    return t->VariableAt<T>(slot_);
  }

 private:
  std::string name_;
  Handle<BehaviorTree> tree_;
  int slot_ = -1;
};

}  // namespace engine::bt
