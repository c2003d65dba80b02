#pragma once
#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "game/skills/skill_kind_behaviour.h"
#include "game/skills/skill_target_type.h"

namespace game {

/// The shake velocity of an impulse: `velocity` plus the unit vector of `pathAngle` (degrees),
/// negated by `isPathAngleReverse`, and times the target's facing `facingX` unless
/// `isTargetFlip` (the whole vector, z included).
engine::Vec3 CameraImpulseVelocity(engine::Vec3 velocity, float pathAngle, bool isPathAngleReverse, bool isTargetFlip,
                                   float facingX);

/// "CameraImpulse": a camera shake at each target, sent to every client as one impulse event.
/// Only the client that owns the skill raises it: each event already reaches every client, so
/// raising it on the replaying clients too would shake every player once per client.
struct CameraImpulse {
  static constexpr SkillFamily kFamily = SkillFamily::Action;
  struct Settings {
    SkillTargetType skillTargetType = SkillTargetType::Creator;
    bool isSync = true;
    std::int32_t type = 0;
    float time = 0;
    float force = 0;
    engine::Vec3 velocity;
    std::string path;
    bool isPathAngleReverse = false;
    bool isTargetFlip = false;
    float radius = 32;
    static void Bind(engine::reflect::TypeBuilder<Settings>& b);
  };
  static void Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets);
};

}  // namespace game
