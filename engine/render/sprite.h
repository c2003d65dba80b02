#pragma once
#include <string>

#include "engine/render/color.h"
#include "engine/render/render_backend.h"
#include "engine/core/math.h"

namespace engine::render {

/// What a sprite draws: a shape made from its descriptor, or a region of a PNG.
enum class SpriteShape { Box, Circle, Triangle, Image };

/// A sprite descriptor. Shapes are drawn at `size` world units in `color`, with an optional
/// border of their own; an image sprite draws `region` of the PNG `image` (an asset path),
/// `pixelsPerUnit` texture pixels to a world unit.
struct Sprite {
  SpriteShape shape = SpriteShape::Box;
  /// World units; for an image, zero means the region's size over `pixelsPerUnit`.
  Vec2 size{1, 1};
  engine::Color color{1, 1, 1, 1};
  /// The descriptor's own border, in world units; 0 for none.
  float borderWidth = 0;
  engine::Color borderColor{0, 0, 0, 1};
  /// PNG path under the assets folder, for SpriteShape::Image.
  std::string image;
  /// Texture pixels of the image; an empty rectangle means the whole picture.
  Rect region;
  float pixelsPerUnit = 32;
  /// The point of the sprite placed at its position: (0, 0) bottom-left, (0.5, 0.5) centre.
  Vec2 pivot{0.5f, 0.5f};
};

}  // namespace engine::render
