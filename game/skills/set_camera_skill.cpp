/*
 * Hands the camera settings of a skill to the camera manager: first the traced object, if asked
 * for, then the look-ahead flag.
 */
#include "game/skills/set_camera_skill.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "game/core/camera_manager.h"
#include "game/skills/presentation_point.h"

namespace game {

void SetCameraSkill::Settings::Bind(engine::reflect::TypeBuilder<Settings>& b) {
  b.Field("size", &Settings::size)
      .Field("time", &Settings::time)
      .Field("isTrace", &Settings::isTrace)
      .Field("isFrontSightTrace", &Settings::isFrontSightTrace)
      .Field("path", &Settings::path);
}

void SetCameraSkill::Act(const Settings& s, TimeLineModel&, const SkillTargets& targets) {
  if (targets.empty()) return;
  if (s.isTrace)
    if (engine::GameObject* first = targets.front().Get())
      if (engine::GameObject* traced = ChildOrSelf(*first, s.path))
        CameraManager::SetCameraTrace(traced->handle(), s.size, s.time);
  // Runs even when tracing is off, the first target is gone or the path finds nothing; only an
  // empty list leaves the flag alone.
  CameraManager::SetIsFrontSightTrace(s.isFrontSightTrace);
}

}  // namespace game
