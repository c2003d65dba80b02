/*
 * Drives a task through its hooks and contains what they throw. The active_ flag records whether
 * OnStart has been entered without End since, and it decides whether Tick starts the task and
 * whether Abort does anything.
 */
#include "engine/bt/task.h"

#include <exception>

#include "engine/bt/behavior_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::bt {

namespace {

// Runs one hook; false (after logging) when it threw.
template <class Fn>
bool Guarded(const Task& task, const char* hook, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    // The tree handle can be null here, so the message falls back to "?" for the path.
    const BehaviorTree* tree = task.behaviorTree();
    LogError("[BT] {}: task {} threw in {}: {}", tree ? tree->gameObject().Path() : "?", task.typeName(), hook, e.what());
  } catch (...) {
    const BehaviorTree* tree = task.behaviorTree();
    LogError("[BT] {}: task {} threw in {}", tree ? tree->gameObject().Path() : "?", task.typeName(), hook);
  }
  return false;
}

}  // namespace

BehaviorTree* Task::behaviorTree() const { return tree_.Get(); }

GameObject& Task::gameObject() const { return tree_.Get()->gameObject(); }

RoutineHandle Task::StartRoutine(Routine routine) const { return tree_.Get()->StartRoutine(std::move(routine)); }

TaskStatus Task::Tick() {
  if (!active_) {
    active_ = true;
    if (!Guarded(*this, "OnStart", [&] { OnStart(); })) {
      // A throwing OnStart may have done part of its work, so OnEnd still runs to undo it.
      AbortChildren();
      End();
      return TaskStatus::Failure;
    }
  }
  TaskStatus status = TaskStatus::Failure;
  if (!Guarded(*this, "OnUpdate", [&] { status = OnUpdate(); })) {
    AbortChildren();
    End();
    return TaskStatus::Failure;
  }
  if (status != TaskStatus::Running) End();
  return status;
}

void Task::Abort() {
  if (!active_) return;
  AbortChildren();
  End();
}

// Goes over the whole list, because Abort returns at once for an inactive child.
void Task::AbortChildren() {
  for (Task* child : children_) child->Abort();
}

void Task::End() {
  // Cleared before the hook, so an Abort called from OnEnd returns at once. A throw in OnEnd is
  // logged but does not change the status Tick returns.
  active_ = false;
  Guarded(*this, "OnEnd", [&] { OnEnd(); });
}

}  // namespace engine::bt
