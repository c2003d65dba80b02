/*
 * Raises one networked camera shake for each target that still exists. Act takes the angle from
 * the child at `path` and the facing from the target itself, and CameraImpulseVelocity merges both
 * with the authored velocity.
 */
#include "game/skills/camera_impulse.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "game/core/network_manager.h"
#include "game/core/tool_manager.h"
#include "game/skills/presentation_point.h"
#include "game/skills/skill_owner.h"

namespace game {

engine::Vec3 CameraImpulseVelocity(engine::Vec3 velocity, float pathAngle, bool isPathAngleReverse, bool isTargetFlip,
                                   float facingX) {
  const engine::Vec2 a = ToolManager::AngleToVector(pathAngle);
  // The facing is a scale and not just a sign, so a target scaled to 1.5 also gets a shake 1.5
  // times as strong. With `isPathAngleReverse` set and a facing of -1 the two signs cancel and k
  // is 1; with `isTargetFlip` as well, k is -1.
  const float k = (isPathAngleReverse ? -1.0f : 1.0f) * (isTargetFlip ? 1.0f : facingX);
  return {(velocity.x + a.x) * k, (velocity.y + a.y) * k, velocity.z * k};
}

void CameraImpulse::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("type", &Settings::type)
      .Field("time", &Settings::time)
      .Field("force", &Settings::force)
      .Field("velocity", &Settings::velocity)
      .Field("path", &Settings::path)
      .Field("isPathAngleReverse", &Settings::isPathAngleReverse)
      .Field("isTargetFlip", &Settings::isTargetFlip)
      .Field("radius", &Settings::radius);
}

void CameraImpulse::Act(const Settings& s, TimeLineModel& context, const SkillTargets& targets) {
  if (!RunsOnSkillOwner(context)) return;
  for (const auto& handle : targets) {
    engine::GameObject* target = handle.Get();
    engine::GameObject* child = target ? ChildOrSelf(*target, s.path) : nullptr;
    if (!child) continue;
    const engine::Vec3 v =
        CameraImpulseVelocity(s.velocity, WorldAngle360(*child), s.isPathAngleReverse, s.isTargetFlip, target->LossyScale().x);
    // The child only supplies the angle: the shake is centred on the target.
    NetworkManager::SyncCreateCameraImpulse(target->Position(), s.radius, s.type, s.time, s.force, v);
  }
}

}  // namespace game
