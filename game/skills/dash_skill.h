#pragma once
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/reflect/registry.h"
#include "engine/timeline/clip_behaviour.h"
#include "game/skills/skill_kind_behaviour.h"

namespace engine::physics {
class Rigidbody2D;
}

namespace game {

class DashBehaviour;

/// Drives the first target's body along one direction at `dashSpeed` while the playhead is
/// inside the clip, with gravity off and the body facing the way it goes.
struct DashSkill {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  using Behaviour = DashBehaviour;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    /// A child whose rotation gives a player character's direction; empty: the move input.
    std::string path;
    float dashSpeed = 0;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
};

/// The direction is chosen once, in the clip's first step on the skill's owner, and only for a
/// body this client owns; every later frame sets the velocity. The body gets its gravity back
/// when the playhead leaves the clip.
class DashBehaviour : public engine::timeline::ClipBehaviour {
 public:
  engine::Handle<TimeLineModel> timeLine;
  engine::Handle<engine::GameObject> owner;
  SkillTargets target;
  bool isTrigger = false;
  DashSkill::Settings settings;
  /// The body being dashed; empty until the direction is chosen.
  engine::Handle<engine::physics::Rigidbody2D> rbody;
  /// Not normalised.
  engine::Vec2 dir;

  explicit DashBehaviour(const DashSkill::Settings& s) : settings(s) {}

  void PrepareFrame(const engine::timeline::FrameInfo& info) override;
  void ProcessFrame(const engine::timeline::FrameInfo& info, const engine::timeline::TrackBinding& bound) override;
  void OnBehaviourPause(const engine::timeline::FrameInfo& info) override;

 private:
  void Choose();
  float gravityScale_ = 1;
  bool gravityOff_ = false;
};

}  // namespace game
