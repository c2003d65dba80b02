#pragma once
#include "engine/render/material_properties.h"
#include "engine/render/render_component.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine::render {

/// Draws a sprite at its object's position, rotation and scale (a negative x scale mirrors).
/// Its own material properties: "_Outline" (1 draws an outline), "_OutlineColor",
/// "_FlashAmount" (0 to 1, towards white) and "_MainTex" (a render texture to show). With the
/// ShockWave material it bends the frame over its rect by "_WaveDistanceFromCenter" and
/// "_Size"; with Collapse it shows "_Collapse_Tex" pulled inward by "_a".
class SpriteRenderer : public RenderComponent {
 public:
  Sprite sprite;
  std::int32_t sortingLayer = 0;
  std::int32_t orderInLayer = 0;
  bool flipX = false;
  bool flipY = false;
  /// Tint over the sprite's own colours.
  engine::Color color{1, 1, 1, 1};
  SpriteMaterial material = SpriteMaterial::Sprite;
  /// On screen: the object's position is in pixels from the bottom-left corner and the sprite's
  /// size and border are pixels; drawn over the world, unmoved by the camera.
  bool screenSpace = false;
  /// The part shown, 0 to 1, from the sprite's bottom edge up.
  float fillAmount = 1;
  /// Per-renderer parameters; changing them changes this renderer only.
  MaterialProperties properties;

  void Draw(Renderer& renderer) override;
};

}  // namespace engine::render
