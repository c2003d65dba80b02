#pragma once
// Where the local player's reticle points in the world: skills that aim by it read this one place.
#include <optional>

#include "engine/core/math.h"
#include "engine/render/camera_view.h"
#include "game/core/camera_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

/// The reticle's world point, when the reticle and the main camera exist.
inline std::optional<engine::Vec2> ReticleWorldPoint() {
  const engine::GameObject* sight = UIManager::GetFrontSight();
  const engine::render::MainCamera* camera = CameraManager::GetMainCamera();
  if (!sight || !camera) return std::nullopt;
  return engine::render::SteadyView(*camera).ScreenToWorldPoint(sight->Position().xy());
}

}  // namespace game
