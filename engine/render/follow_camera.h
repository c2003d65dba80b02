#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace engine::render {

class MainCamera;

/// A 2D follow camera. Every frame (LateUpdate) its object moves toward the framed point, the
/// target's position plus `framingOffset`, and it hands that position and its lens to the main
/// camera `output`; the shake of a CameraImpulseSource on the same object goes to the output's
/// `viewOffset` only, so the follow position never shakes. Without a target it stays where it is.
class FollowCamera : public Component {
 public:
  /// What it follows and looks at; null or destroyed: nothing.
  Handle<GameObject> target;
  /// Seconds to close 99 % of the way to the framed point; 0 or less follows rigidly.
  float damping = 0.3f;
  /// Added to the target's position; z is carried along and does not change the view.
  Vec3 framingOffset;
  /// Half the visible height in world units, given to the output every frame.
  float orthographicSize = 9;
  /// The camera that renders what this one frames.
  Handle<MainCamera> output;

  /// Where it frames now: the target's position plus `framingOffset`, or its own position
  /// without a target.
  Vec3 FramedPoint() const;

  void LateUpdate() override;
};

}  // namespace engine::render
