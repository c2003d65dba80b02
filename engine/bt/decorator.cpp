#include "engine/bt/decorator.h"

namespace engine::bt {

TaskStatus Inverter::OnUpdate() {
  switch (child().Tick()) {
    case TaskStatus::Success: return TaskStatus::Failure;
    case TaskStatus::Failure: return TaskStatus::Success;
    case TaskStatus::Running: break;
  }
  return TaskStatus::Running;
}

TaskStatus Repeat::OnUpdate() {
  if (count >= 0 && done_ >= count) return TaskStatus::Success;
  const TaskStatus status = child().Tick();
  if (status == TaskStatus::Running) return status;
  if (status == TaskStatus::Failure && endOnFailure) return TaskStatus::Failure;
  ++done_;
  // One run per tick: the next run starts on the next tick.
  return count >= 0 && done_ >= count ? TaskStatus::Success : TaskStatus::Running;
}

}  // namespace engine::bt
