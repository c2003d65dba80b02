#pragma once
#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace engine::render {

/// An extra camera: before the main pass of every frame it draws the world, centred on its
/// object and `orthographicSize` units above and below, into `target`. Screen items and the
/// distortions are left out of its picture.
class TargetCamera : public Component {
 public:
  /// Half the visible height in world units.
  float orthographicSize = 5;
  /// Its own texture: made when first enabled (0 x 0 follows the output's size), released when
  /// the camera is destroyed.
  RenderTexture targetTexture;
  /// Where it draws: its own texture unless pointed elsewhere. A null or released target draws
  /// nothing.
  TextureId target;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace engine::render
