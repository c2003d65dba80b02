#pragma once
#include "engine/render/material_properties.h"
#include "engine/render/render_component.h"
#include "engine/render/sprite.h"

namespace engine::render {

/// Draws a sprite at its object's position, rotation and scale (a negative x scale mirrors).
/// Its own material properties: "_Outline" (1 draws an outline), "_OutlineColor", and
/// "_FlashAmount" (0 to 1, towards white).
class SpriteRenderer : public RenderComponent {
 public:
  Sprite sprite;
  std::int32_t sortingLayer = 0;
  std::int32_t orderInLayer = 0;
  bool flipX = false;
  bool flipY = false;
  /// Tint over the sprite's own colours.
  engine::Color color{1, 1, 1, 1};
  /// Per-renderer parameters; changing them changes this renderer only.
  MaterialProperties properties;

  void Draw(Renderer& renderer) override;
};

}  // namespace engine::render
