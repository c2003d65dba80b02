#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/render/color.h"
#include "engine/render/text_style.h"

namespace engine::render {

/// How a label's glyphs are outlined, as components author it: a width in pixels at the
/// shown size (0 for none, at most kMaxOutline) and a colour.
struct TextMaterial {
  static constexpr int kMaxOutline = 16;

  std::int32_t outlineWidth = 0;
  engine::Color outlineColor{0, 0, 0, 1};

  void ApplyTo(TextStyle& style) const {
    style.outlineWidth = std::clamp(outlineWidth, 0, kMaxOutline);
    style.outlineColor = ToColor8(outlineColor);
  }
};

}  // namespace engine::render
