/*
 * Converts angles to unit vectors and back, turns colours into hex text and hex text into colours,
 * and passes debug circles to the renderer. Nothing is kept between calls, so the functions can
 * run in any order. Both readers of hex text test digits with `engine::HexDigit`, whose negative
 * result marks a character that is no hex digit.
 */
#include "game/core/tool_manager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/render/color.h"
#include "engine/core/hex_color.h"
#include "engine/render/render_service.h"

namespace game {

namespace {

int Channel(float v) {
  // nearbyint under the default rounding mode rounds halves to the even neighbour.
  return int(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

engine::Vec2 ToolManager::AngleToVector(float angle) {
  const float r = angle * engine::kDegToRad;
  return {std::cos(r), std::sin(r)};
}

float ToolManager::VectorToAngle(engine::Vec2 v) { return std::atan2(v.y, v.x) * engine::kRadToDeg; }

std::string ToolManager::ColorToHex(engine::Color color) {
  return fmt::format("#{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g), Channel(color.b));
}

engine::Color ToolManager::HexToColor(std::string_view text) {
  // No colour at all, so that a bad text shows as nothing rather than as a colour.
  const engine::Color none{0, 0, 0, 0};
  if (text.empty() || text[0] != '#') return none;
  std::string_view digits = text.substr(1);
  // All digits are checked before any is converted, so no negative `HexDigit` result reaches the
  // sums below.
  for (char c : digits)
    if (engine::HexDigit(c) < 0) return none;
  float ch[4] = {1, 1, 1, 1};
  if (digits.size() == 3 || digits.size() == 4) {
    // Multiplying by 17 doubles the digit, as 16 * d + d: "8" gives 136, the same as "88". With
    // three digits ch[3] keeps its initial 1.
    for (std::size_t i = 0; i < digits.size(); ++i) ch[i] = float(engine::HexDigit(digits[i]) * 17) / 255.0f;
  } else if (digits.size() == 6 || digits.size() == 8) {
    for (std::size_t i = 0; i < digits.size() / 2; ++i)
      ch[i] = float(engine::HexDigit(digits[2 * i]) * 16 + engine::HexDigit(digits[2 * i + 1])) / 255.0f;
  } else {
    return none;
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}

bool ToolManager::IsRgbHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) { return engine::HexDigit(c) >= 0; });
}

void ToolManager::DrawCircle(engine::Color color, engine::Vec3 position, float radius, float duration, int segments) {
  if (segments <= 0) return;
  engine::World* world = engine::World::Current();
  auto* render = world ? world->FindService<engine::render::RenderService>() : nullptr;
  if (!render) return;  // no development view to draw in
  render->renderer().debug().DrawCircle(engine::render::ToColor8(color), position.xy(), radius, duration, segments);
}

}  // namespace game
