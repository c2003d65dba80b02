/*
 * Points the camera at its own object through `CameraManager`; without a bound manager both calls
 * do nothing.
 */
#include "game/core/auto_trace_camera.h"

#include "engine/core/game_object.h"
#include "game/core/camera_manager.h"

namespace game {

void AutoTraceCamera::Start() {
  CameraManager::SetCameraTrace(gameObject().handle(), CameraManager::kTraceSize, CameraManager::kTraceSeconds);
  CameraManager::SetIsFrontSightTrace(false);
}

}  // namespace game
