#pragma once
#include "engine/core/component.h"

namespace game {

/// Placed in a scene: when it starts, the camera follows its object at size 9, reached over
/// 0.5 s, without look-ahead or ground offset.
class AutoTraceCamera : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
