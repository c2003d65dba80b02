#pragma once
#include <memory>
#include <string>

#include "engine/core/routine.h"

namespace engine {

/// A loaded scene. The persistent scene (id 0) is never unloaded.
struct Scene {
  int id = 0;
  std::string name;
};

/// The progress of a scene load or unload; `co_await op` in a routine waits for it to finish.
class SceneOperation {
 public:
  struct State {
    bool done = false;
    bool failed = false;
    std::string error;
    int sceneId = -1;
  };
  SceneOperation() : state_(std::make_shared<State>()) {}
  explicit SceneOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool isDone() const { return state_->done; }
  bool failed() const { return state_->failed; }
  const std::string& error() const { return state_->error; }
  std::shared_ptr<State> state() const { return state_; }

  bool await_ready() const { return state_->done; }
  void await_suspend(Routine::CoHandle h) const {
    WaitUntil wait{[s = state_] { return s->done; }};
    wait.await_suspend(h);
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<State> state_;
};

}  // namespace engine
