#pragma once
#include "engine/core/handle.h"
#include "game/core/manager_instances.h"

namespace engine {
class GameObject;
}

namespace game {

/// The follow camera. Holds what the camera follows until the follow camera exists.
class CameraManager : public BoundManager<CameraManager> {
 public:
  /// The camera leads toward the aim point while set.
  bool isFrontSightTrace = false;
  /// What the camera follows; null: the local character.
  engine::Handle<engine::GameObject> traceTarget;
  /// The orthographic size the camera goes to, in world units, and over how many seconds.
  float orthographicSize = 9;
  float sizeTime = 0;

  /// Sets whether the camera leads toward the aim point. Nothing without a bound instance.
  static void SetIsFrontSightTrace(bool trace) {
    if (CameraManager* m = instance()) m->isFrontSightTrace = trace;
  }
  /// Follows `target` (null: the local character) with orthographic `size`, reached over `time`
  /// seconds. Nothing without a bound instance.
  static void SetCameraTrace(engine::Handle<engine::GameObject> target, float size, float time) {
    if (CameraManager* m = instance()) {
      m->traceTarget = target;
      m->orthographicSize = size;
      m->sizeTime = time;
    }
  }
};

}  // namespace game
