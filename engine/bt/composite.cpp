/*
 * Decides which children run in a tick and how their results combine. Both composites store one
 * status per child, sized in OnStart, so a run begins with no result from the last one.
 */
#include "engine/bt/composite.h"

namespace engine::bt {

void SequentialComposite::OnStart() {
  current_ = 0;
  results_.assign(children().size(), TaskStatus::Running);
}

TaskStatus SequentialComposite::OnUpdate() {
  const std::size_t n = children().size();
  // Children before current_ ended without the stopping result. In a sequence whose first child is
  // a conditional that succeeded and whose second is running, a Failure from the conditional now
  // aborts the second child and is returned at once.
  for (std::size_t i = 0; i < current_ && current_ < n; ++i) {
    Task* child = children()[i];
    if (!child->isConditional()) continue;
    const TaskStatus status = child->Tick();
    if (status == TaskStatus::Running) {
      // An unfinished check is dropped and the earlier result stands.
      child->Abort();
      continue;
    }
    if (status == results_[i]) continue;
    children()[current_]->Abort();
    results_[i] = status;
    if (status == stopOn_) return status;
    current_ = i + 1;
    break;
  }
  while (current_ < n) {
    const TaskStatus status = children()[current_]->Tick();
    if (status == TaskStatus::Running) return status;
    results_[current_] = status;
    if (status == stopOn_) return status;
    ++current_;
  }
  // Reached when no child gave stopOn_, or there are no children: an empty sequence succeeds and
  // an empty selector fails.
  return stopOn_ == TaskStatus::Failure ? TaskStatus::Success : TaskStatus::Failure;
}

void Parallel::OnStart() { status_.assign(children().size(), TaskStatus::Running); }

TaskStatus Parallel::OnUpdate() {
  bool allDone = true;
  for (std::size_t i = 0; i < children().size(); ++i) {
    // A finished child is inactive, so ticking it again would start it over.
    if (status_[i] != TaskStatus::Running) continue;
    status_[i] = children()[i]->Tick();
    if (status_[i] == TaskStatus::Failure) {
      AbortChildren();
      return TaskStatus::Failure;
    }
    if (status_[i] == TaskStatus::Running) allDone = false;
  }
  return allDone ? TaskStatus::Success : TaskStatus::Running;
}

}  // namespace engine::bt
