#pragma once
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "game/core/manager_instances.h"

namespace game {

/// Stateless angle and colour operations. The component exists only to be bound as the
/// persistent scene's instance; every operation is static and needs no instance.
class ToolManager : public BoundManager<ToolManager> {
 public:
  /// (cos a, sin a) of an angle in degrees.
  static engine::Vec2 AngleToVector(float angle);
  /// atan2(y, x) in degrees.
  static float VectorToAngle(engine::Vec2 v);
  /// "#RRGGBB" in upper case: each channel × 255 rounded half to even; alpha is dropped.
  /// Channels outside [0, 1] are clamped first, so the text always has six digits.
  static std::string ColorToHex(engine::Color color);
  /// The colour of an HTML-style text: "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (either
  /// case). Any other text gives (0, 0, 0, 0).
  static engine::Color HexToColor(std::string_view text);
  /// Whether the text is exactly "#RRGGBB" (the form colours take between clients).
  static bool IsRgbHex(std::string_view text);
  /// Debug lines tracing a circle in `segments` chords, shown for `duration` seconds in the
  /// development view (the renderer's debug lines); nothing when segments <= 0 or without a
  /// renderer.
  static void DrawCircle(engine::Color color, engine::Vec3 position, float radius, float duration, int segments);
};

}  // namespace game
