#pragma once
#include "engine/bt/task.h"

namespace engine::bt {

/// A task with exactly one child (checked when the tree loads).
class Decorator : public Task {
 protected:
  Task& child() { return *children().front(); }
};

/// Success becomes Failure and Failure becomes Success; Running stays.
class Inverter : public Decorator {
 public:
  TaskStatus OnUpdate() override;
};

/// Runs its child `count` times (−1: for ever), one run per tick at most. With `endOnFailure`
/// a failed run ends it with Failure; otherwise failures count as runs.
class Repeat : public Decorator {
 public:
  int count = -1;
  bool endOnFailure = false;

  void OnStart() override { done_ = 0; }
  TaskStatus OnUpdate() override;

 private:
  int done_ = 0;
};

}  // namespace engine::bt
