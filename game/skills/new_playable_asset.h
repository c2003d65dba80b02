#pragma once
#include "engine/core/handle.h"
#include "engine/timeline/clip_behaviour.h"

namespace engine::reflect {
class Registry;
}
namespace engine::timeline {
class TimelineKinds;
}

namespace game {

/// Settings of the test clip "NewPlayableAsset" (it has none of use).
struct NewPlayableAsset {};

/// The test clip's behaviour: each frame it logs the clip's local time and duration
/// ("0.5/3"); past 2 s it logs ">2s" and sets its player back to 0, so its timeline loops
/// every 2 s.
class NewPlayableBehaviour : public engine::timeline::ClipBehaviour {
 public:
  explicit NewPlayableBehaviour(const NewPlayableAsset&) {}
  /// The object whose player is set back; the player's own object.
  engine::Handle<engine::GameObject> gameObject;

  void OnGraphStart() override;
  void PrepareFrame(const engine::timeline::FrameInfo& info) override;
};

/// Registers the clip kind "NewPlayableAsset". Skill tracks do not take it.
void AddNewPlayableAsset(engine::timeline::TimelineKinds& kinds, engine::reflect::Registry& registry);

}  // namespace game
