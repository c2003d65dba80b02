#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

/// Makes its object the main camera: the view is centred on the object's position and shows
/// `orthographicSize` world units above and below the centre. The first enabled one counts.
class MainCamera : public Component {
 public:
  /// Half the visible height in world units.
  float orthographicSize = 5;
  /// Moves the rendered view only (camera shakes); the object, and what listens or aims from
  /// it, stays put. World units.
  Vec2 viewOffset;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::render
