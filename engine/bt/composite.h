#pragma once
#include <vector>

#include "engine/bt/task.h"

namespace engine::bt {

/// Runs its children one after another. It keeps its running child across ticks and, before
/// ticking it, evaluates each conditional child before it again: when one now gives another
/// result, the running branch ends and the composite goes on from that conditional.
class SequentialComposite : public Task {
 public:
  void OnStart() override;
  TaskStatus OnUpdate() override;

 protected:
  /// The child result that ends the composite with that result (Failure for a sequence).
  explicit SequentialComposite(TaskStatus stopOn) : stopOn_(stopOn) {}

 private:
  TaskStatus stopOn_;
  std::size_t current_ = 0;
  std::vector<TaskStatus> results_;  // last result of each child before current_
};

/// Succeeds when every child succeeds in order; fails at the first failure.
class Sequence : public SequentialComposite {
 public:
  Sequence() : SequentialComposite(TaskStatus::Failure) {}
};

/// Succeeds at the first child that succeeds; fails when every child has failed.
class Selector : public SequentialComposite {
 public:
  Selector() : SequentialComposite(TaskStatus::Success) {}
};

/// Ticks every running child each tick. Fails as soon as one fails (ending the others) and
/// succeeds once all have succeeded.
class Parallel : public Task {
 public:
  void OnStart() override;
  TaskStatus OnUpdate() override;

 private:
  std::vector<TaskStatus> status_;
};

}  // namespace engine::bt
