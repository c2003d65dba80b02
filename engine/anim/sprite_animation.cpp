/*
 * Works out a state's length: 6 frames at 12 per second last 0.5 s.
 */
#include "engine/anim/sprite_animation.h"

namespace engine::anim {

float SpriteAnimation::Length() const {
  if (frames.empty() || frameRate <= 0) return 0;
  return static_cast<float>(frames.size()) / frameRate;
}

}  // namespace engine::anim
