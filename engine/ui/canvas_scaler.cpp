#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

void CanvasScaler::SetReferenceResolution(Vec2 reference) {
  reference_ = reference;
  Changed();
}

void CanvasScaler::SetMatch(float match) {
  match_ = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
  Changed();
}

float CanvasScaler::ScaleFactorFor(float width, float height) const {
  if (!(width > 0 && height > 0 && reference_.x > 0 && reference_.y > 0)) return 1;
  // Blending in log space: at match 0.5 a screen twice as wide and as high as the reference
  // scales by 2, and one twice as wide alone by the square root of 2.
  const float logWidth = std::log2(width / reference_.x);
  const float logHeight = std::log2(height / reference_.y);
  const float m = std::clamp(match_, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * m);
}

float CanvasScaler::scaleFactor() const {
  const Vec2 screen = Canvas::ScreenSize(world());
  return ScaleFactorFor(screen.x, screen.y);
}

void CanvasScaler::Changed() const {
  if (Canvas* c = gameObject().TryGet<Canvas>()) c->MarkDirty();
}

void CanvasScaler::Register(reflect::Registry& registry) {
  registry.Component<CanvasScaler>("CanvasScaler")
      .Field("referenceResolution", &CanvasScaler::reference_)
      .Field("match", &CanvasScaler::match_);
}

}  // namespace engine::ui
