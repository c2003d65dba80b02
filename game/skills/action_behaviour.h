/*
 * Turns sequencer hooks into calls on stored functions, so that a clip's behaviour can be put
 * together from lambdas instead of a subclass. Each override calls its own slot of
 * `behaviourAction`, handing over the behaviour itself and, where the hook has them, the frame's
 * data. The class keeps no state between hooks, so whatever a callback has to remember belongs in
 * its captures.
 */
#pragma once
#include <functional>

#include "engine/core/handle.h"
#include "engine/timeline/clip_behaviour.h"

namespace engine {
class GameObject;
}

namespace game {

class ActionBehaviour;

/// The callbacks an `ActionBehaviour` forwards its hooks to; any may be empty.
struct BehaviourAction {
  std::function<void(ActionBehaviour&)> onGraphStart;
  std::function<void(ActionBehaviour&)> onGraphStop;
  std::function<void(ActionBehaviour&, const engine::timeline::FrameInfo&)> onBehaviourPlay;
  std::function<void(ActionBehaviour&, const engine::timeline::FrameInfo&)> onBehaviourPause;
  std::function<void(ActionBehaviour&, const engine::timeline::FrameInfo&)> onPrepareFrame;
  std::function<void(ActionBehaviour&, const engine::timeline::FrameInfo&, engine::GameObject*)> onProcessFrame;
};

/// A behaviour wired from outside: each sequencer hook calls the matching callback, when set.
class ActionBehaviour : public engine::timeline::ClipBehaviour {
 public:
  engine::Handle<engine::GameObject> clip;
  // Read afresh by each hook, so a replaced callback counts from the next call; a callback must
  // not overwrite its own slot while it runs, since that destroys the function being executed.
  BehaviourAction behaviourAction;

  ActionBehaviour() = default;
  explicit ActionBehaviour(BehaviourAction action) : behaviourAction(std::move(action)) {}

  void OnGraphStart() override {
    // Calling an empty std::function throws std::bad_function_call, hence this test here and in
    // the hooks below.
    if (behaviourAction.onGraphStart) behaviourAction.onGraphStart(*this);
  }
  void OnGraphStop() override {
    if (behaviourAction.onGraphStop) behaviourAction.onGraphStop(*this);
  }
  void OnBehaviourPlay(const engine::timeline::FrameInfo& info) override {
    if (behaviourAction.onBehaviourPlay) behaviourAction.onBehaviourPlay(*this, info);
  }
  void OnBehaviourPause(const engine::timeline::FrameInfo& info) override {
    if (behaviourAction.onBehaviourPause) behaviourAction.onBehaviourPause(*this, info);
  }
  void PrepareFrame(const engine::timeline::FrameInfo& info) override {
    if (behaviourAction.onPrepareFrame) behaviourAction.onPrepareFrame(*this, info);
  }
  void ProcessFrame(const engine::timeline::FrameInfo& info, const engine::timeline::TrackBinding& bound) override {
    if (behaviourAction.onProcessFrame) behaviourAction.onProcessFrame(*this, info, bound.object);
  }
};

}  // namespace game
