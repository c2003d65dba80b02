#pragma once
#include "engine/core/math.h"

namespace engine::render {

/// The main camera: orthographic, looking down -z at the xy plane. Screen points are pixels
/// from the bottom-left corner of the output (y up), as the game's aiming code expects.
class Camera {
 public:
  /// World point at the centre of the view.
  Vec2 position;
  /// Half the visible height in world units; 5 shows 10 units top to bottom.
  float orthographicSize = 5.0f;

  /// Sets the output size in pixels; the renderer calls this every frame.
  void SetPixelSize(int width, int height);
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

  /// Pixels per world unit, the same on both axes.
  float PixelsPerUnit() const;
  /// Width over height of the output.
  float Aspect() const;

  /// World point to pixels from the bottom-left corner.
  Vec2 WorldToScreenPoint(Vec2 world) const;
  /// Pixels from the bottom-left corner to the world point there.
  Vec2 ScreenToWorldPoint(Vec2 screen) const;
  /// World point to pixels from the top-left corner, the form the backends draw in.
  Vec2 WorldToTargetPoint(Vec2 world) const;

 private:
  int pixelWidth_ = 1280;
  int pixelHeight_ = 720;
};

}  // namespace engine::render
