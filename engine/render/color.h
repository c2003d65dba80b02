#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/math.h"

namespace engine::render {

/// An 8-bit RGBA colour, the form SDL draws with.
struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color White() { return {255, 255, 255, 255}; }
  static constexpr Color Black() { return {0, 0, 0, 255}; }
};

/// A colour of [0, 1] components (the form data and components keep) in 8 bits a channel.
Color ToColor8(const engine::Color& c);
engine::Color ToColorF(Color c);

/// Parses "#RRGGBB" or "#RRGGBBAA" (hex digits of either case). Anything else gives nothing.
std::optional<Color> ParseHexColor(std::string_view text);

/// Multiplies two colours channel by channel, as a tint does.
Color Multiply(Color a, Color b);

/// Moves `from` toward `to` by `t` in [0, 1], per channel; alpha is kept from `from`.
Color LerpRgb(Color from, Color to, float t);

}  // namespace engine::render
