#pragma once
#include <string_view>

#include "engine/render/font_library.h"
#include "engine/render/text_cache.h"
#include "engine/render/text_layout.h"

namespace engine::render {

/// Turns rich text into line textures with SDL2_ttf, through the text cache.
class TextRenderer {
 public:
  /// `backend` and `fonts` must outlive the renderer.
  TextRenderer(RenderBackend& backend, FontLibrary& fonts, std::size_t cacheCapacity = 2048);

  /// The label's lines, from the cache or rendered now; null without a font. The result
  /// stays valid until the cache is next trimmed (between frames).
  const RenderedText* Render(std::string_view text, const TextStyle& style);

  /// Lays out without rendering: the lines a label would have.
  std::vector<TextLine> Layout(std::string_view text, const TextStyle& style);
  /// The advance from one line to the next in pixels, outline included; 0 without a font.
  int LineHeight(const TextStyle& style);

  TextCache& cache() { return cache_; }

 private:
  Image RasterizeLine(const TextLine& line, const TextStyle& style);

  RenderBackend& backend_;
  FontLibrary& fonts_;
  TextCache cache_;
};

}  // namespace engine::render
