/*
 * Turns a label into one texture per line. Render asks the cache first; on a miss it lays the text
 * out, rasterizes each line into an image, uploads it and stores the result. A line is built from
 * surfaces, one for each stretch of one colour and one font, placed side by side on a clear
 * surface. Layout and LineHeight work without touching the cache.
 */
#include "engine/render/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine::render {

TextRenderer::TextRenderer(RenderBackend& backend, FontLibrary& fonts, std::size_t cacheCapacity)
    : backend_(backend), fonts_(fonts), cache_(backend, cacheCapacity) {}

std::vector<TextLine> TextRenderer::Layout(std::string_view text, const TextStyle& style) {
  // Without a font nothing can be measured, so there are no lines at all, not even an empty one.
  if (!fonts_.Get(style.fontSize)) return {};
  return WrapText(ParseRichText(text), style.wrapWidth,
                  [this, size = style.fontSize](std::string_view piece) { return fonts_.Measure(piece, size); });
}

int TextRenderer::LineHeight(const TextStyle& style) {
  TTF_Font* font = fonts_.Get(style.fontSize);
  if (!font) return 0;
  // A spacing that isn't finite counts as 1 and a negative one as 0. For example, a line skip of
  // 30 at spacing 1.5 with outline 2 advances 45 + 4 = 49 pixels.
  const float spacing = std::isfinite(style.lineSpacing) ? std::max(style.lineSpacing, 0.0f) : 1.0f;
  return static_cast<int>(std::lround(TTF_FontLineSkip(font) * spacing)) + 2 * std::max(style.outlineWidth, 0);
}

namespace {

// A piece's glyphs over their outline: the outline rendered with the font's outline set, the
// glyphs blended on top of it `outline` pixels in.
SDL_Surface* RenderRun(TTF_Font* font, const std::string& text, Color c, int outline, Color outlineColor) {
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
  if (!glyphs || outline <= 0) return glyphs;
  // The outline is state on the font itself, so it is set only for this one call and put back to
  // 0; otherwise later glyphs and measurements from the same font would be outlined too.
  TTF_SetFontOutline(font, outline);
  SDL_Surface* under = TTF_RenderUTF8_Blended(
      font, text.c_str(), SDL_Color{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a});
  TTF_SetFontOutline(font, 0);
  // If the outline can't be rendered, the plain glyphs are still shown. The caller frees whichever
  // surface it gets.
  if (!under) return glyphs;
  SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
  SDL_Rect at{outline, outline, glyphs->w, glyphs->h};
  SDL_BlitSurface(glyphs, nullptr, under, &at);
  SDL_FreeSurface(glyphs);
  return under;
}

}  // namespace

// Needs the style's font to be loaded, which Render checks first. An image of zero width means
// nothing was drawn.
Image TextRenderer::RasterizeLine(const TextLine& line, const TextStyle& style) {
  TTF_Font* font = fonts_.Get(style.fontSize);
  struct Part {
    SDL_Surface* surface;
    int top;  // fallback fonts sit on the main font's baseline
  };
  std::vector<Part> parts;
  int width = 0;
  const int outline = std::max(style.outlineWidth, 0);
  const int height = TTF_FontHeight(font) + 2 * outline;
  for (const auto& run : line) {
    // The label's alpha fades tagged colours too.
    Color c = style.color;
    if (run.color) {
      c = *run.color;
      // Multiplies the two alphas with rounding: an opaque tag in a label of alpha 128 gives (255
      // * 128 + 127) / 255 = 128.
      c.a = static_cast<std::uint8_t>((c.a * style.color.a + 127) / 255);
    }
    for (const FontPiece& piece : fonts_.Split(run.text, style.fontSize)) {
      SDL_Surface* part = RenderRun(piece.font, piece.text, c, outline, style.outlineColor);
      if (!part) continue;
      // With a main ascent of 20 and a fallback ascent of 16, the piece starts 4 pixels lower, so
      // the baselines meet.
      parts.push_back({part, TTF_FontAscent(font) - TTF_FontAscent(piece.font)});
      width += part->w;
    }
  }
  Image image;
  if (width > 0) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (target) {
      SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 0, 0, 0, 0));
      int x = 0;
      for (const Part& part : parts) {
        // Copy the run's alpha as it is rather than blending it onto the clear line.
        SDL_SetSurfaceBlendMode(part.surface, SDL_BLENDMODE_NONE);
        SDL_Rect at{x, part.top, part.surface->w, part.surface->h};
        SDL_BlitSurface(part.surface, nullptr, target, &at);
        x += part.surface->w;
      }
      image = Image(width, height);
      // Copied row by row because the surface's pitch may be wider than the pixels in a row.
      for (int y = 0; y < height; ++y) {
        std::memcpy(&image.rgba[static_cast<std::size_t>(y) * width * 4],
                    static_cast<const std::uint8_t*>(target->pixels) + static_cast<std::size_t>(y) * target->pitch,
                    static_cast<std::size_t>(width) * 4);
      }
      SDL_FreeSurface(target);
    }
  }
  for (const Part& part : parts) SDL_FreeSurface(part.surface);
  return image;
}

const RenderedText* TextRenderer::Render(std::string_view text, const TextStyle& style) {
  if (const RenderedText* hit = cache_.Find(text, style)) return hit;
  TTF_Font* font = fonts_.Get(style.fontSize);
  // Nothing is cached here, so a later call tries the font again.
  if (!font) return nullptr;
  RenderedText rendered;
  rendered.lineHeight = LineHeight(style);
  for (const TextLine& line : Layout(text, style)) {
    RenderedText::Line out;
    out.height = TTF_FontHeight(font) + 2 * std::max(style.outlineWidth, 0);
    const Image image = RasterizeLine(line, style);
    // An empty line keeps a null texture but still adds its line height below, so blank lines take
    // up space.
    if (image.width > 0) {
      out.texture = backend_.CreateTexture(image);
      out.width = image.width;
    }
    rendered.width = std::max(rendered.width, out.width);
    rendered.height += rendered.lineHeight;
    rendered.lines.push_back(out);
  }
  return &cache_.Insert(text, style, std::move(rendered));
}

}  // namespace engine::render
