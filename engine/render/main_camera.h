#pragma once
#include "engine/core/component.h"

namespace engine::render {

/// Makes its object the main camera: the view is centred on the object's position and shows
/// `orthographicSize` world units above and below the centre. The first enabled one counts.
class MainCamera : public Component {
 public:
  /// Half the visible height in world units.
  float orthographicSize = 5;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::render
