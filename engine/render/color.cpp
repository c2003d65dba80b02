/*
 * Converts colours between hex text, bytes and floats, and blends them as bytes. Parsing gives a
 * whole colour or nothing, never a partly read one. Floats are limited to the channel range and
 * rounded to nearest before they become bytes, so ToColorF followed by ToColor8 returns the same
 * colour.
 */
#include "engine/render/color.h"

#include <algorithm>
#include <cmath>

#include "engine/core/hex_color.h"

namespace engine::render {

namespace {

// Reads two characters without checking the length; ParseHexColor's size test guarantees they
// exist.
std::optional<std::uint8_t> HexByte(std::string_view two) {
  const int hi = HexDigit(two[0]);
  const int lo = HexDigit(two[1]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

}  // namespace

std::optional<Color> ParseHexColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  Color c;
  const auto r = HexByte(text.substr(1, 2));
  const auto g = HexByte(text.substr(3, 2));
  const auto b = HexByte(text.substr(5, 2));
  if (!r || !g || !b) return std::nullopt;
  c.r = *r;
  c.g = *g;
  c.b = *b;
  if (text.size() == 9) {
    const auto a = HexByte(text.substr(7, 2));
    if (!a) return std::nullopt;
    c.a = *a;
  }
  return c;
}

Color ToColor8(const engine::Color& c) {
  auto channel = [](float v) {
    // NaN would pass through clamp unchanged, so it becomes 0 first.
    return static_cast<std::uint8_t>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

engine::Color ToColorF(Color c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Color Multiply(Color a, Color b) {
  auto mul = [](std::uint8_t x, std::uint8_t y) {
    // Adding 127 rounds to nearest: 10 x 20 gives 327 / 255 = 1, where plain division gives 0.
    // Multiplying by 255 leaves a channel unchanged.
    return static_cast<std::uint8_t>((x * y + 127) / 255);
  };
  return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a)};
}

Color LerpRgb(Color from, Color to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto mix = [t](std::uint8_t x, std::uint8_t y) {
    // The difference is a signed int, so fading down works: 200 to 100 at 0.25 gives 175.
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), from.a};
}

}  // namespace engine::render
