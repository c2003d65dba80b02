#pragma once
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
}

namespace engine::bt {

class BehaviorTree;

/// What a task reports after an update.
enum class TaskStatus { Running, Success, Failure };

/// A node of a behaviour tree. The tree calls `OnStart` when the task becomes active, `OnUpdate`
/// once per tick while it is active, and `OnEnd` once after it finishes or when its branch is left
/// (an aborted branch, a disabled tree, a deactivated object). What a task starts in `OnStart`
/// and undoes in `OnEnd` is always undone.
class Task {
 public:
  virtual ~Task() = default;

  virtual void OnStart() {}
  virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
  virtual void OnEnd() {}

  /// The tree component running this task, resolved now (null only while the tree is torn down).
  BehaviorTree* behaviorTree() const;
  /// The object of the tree. Valid whenever the task runs.
  GameObject& gameObject() const;
  /// Starts a routine owned by the tree component: it may outlive this task's branch and stops
  /// when the tree is disabled or its object deactivated.
  RoutineHandle StartRoutine(Routine routine) const;

  /// True for conditionals: composites evaluate them again each tick while a later child runs.
  virtual bool isConditional() const { return false; }
  /// The registered type name ("Sequence"), for messages.
  const std::string& typeName() const { return typeName_; }
  bool isActive() const { return active_; }

  /// Runs one tick: OnStart if inactive, OnUpdate, and OnEnd once finished. A hook that throws is
  /// logged with the object's path and the task's type, and the task fails.
  TaskStatus Tick();
  /// Ends the task and everything running below it (OnEnd on each active one, innermost first).
  void Abort();

  /// Children in authored order; set once when the tree is built.
  std::vector<Task*>& children() { return children_; }
  const std::vector<Task*>& children() const { return children_; }

 protected:
  /// Ends the active children (composites and decorators override to reset their own state).
  virtual void AbortChildren();

 private:
  friend class TreeInstance;
  void End();
  void LogThrow(const char* hook) const;

  Handle<BehaviorTree> tree_;
  std::string typeName_;
  std::vector<Task*> children_;
  bool active_ = false;
};

/// A leaf that acts: moves, attacks, waits. Usually returns Running until done.
class ActionTask : public Task {};

/// A leaf that tests: returns Success or Failure at once and changes nothing.
class ConditionalTask : public Task {
 public:
  bool isConditional() const override { return true; }
};

}  // namespace engine::bt
