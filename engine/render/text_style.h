#pragma once
#include "engine/render/color.h"

namespace engine::render {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

/// How a label is drawn. Sizes are output pixels.
struct TextStyle {
  int fontSize = 24;
  /// The colour of text outside colour tags.
  Color color = Color::White();
  /// Horizontal alignment of each line, and which point of the block the label's position is.
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  /// Lines wrap at this width in pixels (at blanks, or between CJK characters); 0 never wraps.
  int wrapWidth = 0;
  /// An outline drawn under the glyphs, in pixels at the shown size (not scaled); 0 for none.
  int outlineWidth = 0;
  Color outlineColor = Color::Black();
  /// Line advance as a multiple of the font's line spacing.
  float lineSpacing = 1;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace engine::render
