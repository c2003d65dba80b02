#pragma once
#include <string>

#include "engine/render/render_component.h"
#include "engine/render/text_material.h"
#include "engine/render/text_style.h"

namespace engine::render {

/// Rich text drawn at its object: in the world, or (screenSpace) with the object's x and y
/// taken as pixels from the bottom-left corner. The object's scale scales the text; in the
/// world, font size and wrap width count in world units (see TextDrawParams).
class TextLabel : public RenderComponent {
 public:
  std::string text;
  std::int32_t fontSize = 24;
  engine::Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  /// Pixels; 0 never wraps.
  std::int32_t wrapWidth = 0;
  bool screenSpace = false;
  /// Outline of the glyphs; none by default.
  TextMaterial outline;
  std::int32_t sortingLayer = 0;
  std::int32_t orderInLayer = 0;

  void Draw(Renderer& renderer) override;
};

}  // namespace engine::render
