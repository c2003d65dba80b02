#pragma once
#include <string_view>

#include "engine/core/math.h"

namespace engine {

/// The value of one hexadecimal digit, or -1.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Parses "#RRGGBB" or "#RRGGBBAA" into a colour with components in [0, 1]; false on anything else.
bool ParseHexColor(std::string_view text, Color& out);

}  // namespace engine
