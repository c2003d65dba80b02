#pragma once
#include <string>
#include <vector>

#include "engine/render/sprite.h"

namespace engine::anim {

/// One named state of a sprite animator: frames shown at `frameRate` per second. Each frame is a
/// sprite descriptor, so a state is a strip of regions of one sheet or a list of plain shapes.
struct SpriteAnimation {
  std::string name;
  std::vector<render::Sprite> frames;
  float frameRate = 12;
  /// A looping state starts again after its last frame; otherwise the last frame stays.
  bool loop = false;
  /// Multiplies the time this state advances by.
  float speed = 1;
  /// A controller's float parameter that also multiplies it ("Action Speed"); empty for none.
  std::string speedParameter;

  /// Seconds of one pass through the frames; 0 for a state without frames.
  float Length() const;
};

}  // namespace engine::anim
