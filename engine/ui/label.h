#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/text_material.h"
#include "engine/render/text_style.h"

namespace engine::render {
class Camera;
class Renderer;
struct MeshDrawParams;
}  // namespace engine::render
namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Where a label's text block sits in its rect.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// Text on a canvas, in its node's rect (the object needs a RectTransform), drawn through the
/// renderer's text cache at the pixel size it is shown at. Sizes are canvas units.
class Label : public Component {
 public:
  /// Counted by the canvas's pointer tests only when set.
  bool hitTarget = true;

  const std::string& text() const { return text_; }
  /// Setting the text it already has does nothing.
  void SetText(std::string text);
  /// Off shows colour tags as written; on, they colour the text.
  bool richText() const { return richText_; }
  void SetRichText(bool on) { richText_ = on; }
  std::int32_t fontSize = 32;
  /// The colour of text outside colour tags.
  Color color{1, 1, 1, 1};
  /// Settable at runtime.
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Lines wrap at the rect's width; off, only "\n" breaks them.
  bool wrap = true;
  /// Line advance as a multiple of the font's line spacing.
  float lineSpacing = 1;
  /// Outline in pixels at the shown size; none by default.
  render::TextMaterial outline;

  /// The text's width unwrapped, and its height wrapped at `width` (0 or less: unwrapped), in
  /// canvas units. Measured with the fonts, nothing rasterised (headless too); 0 when no
  /// font is open.
  float preferredWidth() const;
  float preferredHeight(float width) const;

  /// The width of `plain` (no tags) on one line in this label's font, in canvas units; 0
  /// when no font is open. Measured, nothing rasterised.
  float TextWidth(std::string_view plain) const;

  /// Where a caret stands before each character of `chars` and after the last (so
  /// `chars.size() + 1` values from 0), in canvas units, by the glyphs' advances: kerning is
  /// left out, so this can drift a pixel or two from TextWidth on long Latin text. O(n) after
  /// the first sight of each character. Empty when no font is open.
  void CaretOffsets(std::u32string_view chars, std::vector<float>& offsets) const;

  /// Whether a screen point hits the rect; `camera` serves world canvases.
  bool HitTest(Vec2 screen, const render::Camera* camera) const;
  /// Submits the text; the canvas calls this in tree order.
  void Draw(render::Renderer& renderer, const render::MeshDrawParams& params);

  static void Register(reflect::Registry& registry);

 private:
  /// The style at canvas-unit size, wrapping at `wrapWidth` canvas units (0 none).
  render::TextStyle Style(float wrapWidth) const;
  render::Renderer* FindRenderer() const;

  /// The text as the renderer takes it: escaped while rich text is off.
  std::string_view Shown() const;

  std::string text_;
  bool richText_ = true;
  mutable std::string escaped_;  // storage behind Shown() while rich text is off
};

}  // namespace engine::ui
