/*
 * Converts between world units and output pixels for an orthographic view. One scale, taken from
 * the output height, serves both axes, and each conversion shifts by the camera position and half
 * the output size. ScreenToWorldPoint undoes WorldToScreenPoint term by term, so a change to one
 * needs the matching change in the other.
 */
#include "engine/render/camera.h"

#include <algorithm>

namespace engine::render {

void Camera::SetPixelSize(int width, int height) {
  // At least one pixel each way, so Aspect cannot divide by zero.
  pixelWidth_ = std::max(width, 1);
  pixelHeight_ = std::max(height, 1);
}

float Camera::PixelsPerUnit() const {
  // A size of zero or below would divide by zero; such a camera sees a sliver.
  const float size = std::max(orthographicSize, 1e-4f);
  // 720 pixels at size 5 cover 10 units, which gives 72 pixels per unit.
  return static_cast<float>(pixelHeight_) / (2.0f * size);
}

float Camera::Aspect() const {
  return static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
  const float ppu = PixelsPerUnit();
  return {(world.x - position.x) * ppu + pixelWidth_ * 0.5f,
          (world.y - position.y) * ppu + pixelHeight_ * 0.5f};
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
  const float ppu = PixelsPerUnit();
  return {(screen.x - pixelWidth_ * 0.5f) / ppu + position.x,
          (screen.y - pixelHeight_ * 0.5f) / ppu + position.y};
}

Vec2 Camera::WorldToTargetPoint(Vec2 world) const {
  const Vec2 s = WorldToScreenPoint(world);
  return {s.x, pixelHeight_ - s.y};
}

}  // namespace engine::render
