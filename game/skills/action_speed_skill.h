#pragma once
// The action-speed clip: it paces its skill's timeline by the context's `actionSpeed`, on
// every client's copy, by holding the playhead on all but one frame in ceil(1 / actionSpeed).
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/clip_behaviour.h"
#include "game/skills/skill_kind_behaviour.h"

namespace game {

class ActionSpeedBehaviour;

/// "ActionSpeed": no settings; laid from the start of its timeline.
struct ActionSpeedClip {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  /// At or below this speed a stopped timeline is reported as recycled.
  static constexpr float kStoppedSpeed = 0.01f;
  struct Settings {
    static void Bind(engine::reflect::TypeBuilder<Settings>&) {}
  };
  using Behaviour = ActionSpeedBehaviour;

  /// A held frame sets the timeline's time to the clip's local time, which is the timeline's
  /// only when the clip starts at 0.
  static std::optional<std::string> CheckClip(const Settings& s, double start, double duration);
};

class ActionSpeedBehaviour : public engine::timeline::ClipBehaviour {
 public:
  engine::Handle<TimeLineModel> timeLine;
  engine::Handle<engine::GameObject> owner;
  SkillTargets target;  ///< stays empty
  bool isTrigger = false;
  int timeIndex = 0;  ///< frames since the timeline last moved on

  explicit ActionSpeedBehaviour(const ActionSpeedClip::Settings&) {}

  void ProcessFrame(const engine::timeline::FrameInfo& info, const engine::timeline::TrackBinding& bound) override;
  /// Reports a timeline stopped at a speed of 0.01 or less; the owner's end of the cast pools it.
  void OnGraphStop() override;
};

}  // namespace game
