#pragma once
#include "engine/core/component.h"
#include "engine/render/render_backend.h"

namespace engine::render {
class Camera;
}
namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Limits its node's subtree to the node's rect: what lies outside is neither drawn (through the
/// renderer's clip, so the cut is exact to the pixel) nor hit by the pointer. Clips nest: a node
/// shows only inside every clip above it. A rotated node clips to its rect's bounding box when
/// drawn.
class ClipRect : public Component {
 public:
  /// The rect in output pixels (top-left origin, as the renderer clips), the bounding box of its
  /// world corners; `camera` places world canvases. Empty for a node scaled to 0.
  render::Rect OutputRect(const render::Camera* camera, float screenHeight) const;

  static void Register(reflect::Registry& registry);
};

}  // namespace engine::ui
