#pragma once
#include "engine/core/component.h"

namespace engine::render {

class Renderer;

/// A component that draws: it joins the render service's list while enabled and active, and
/// is asked to draw once per rendered frame, in the order the components were enabled.
class RenderComponent : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  /// Submits this frame's drawing. Called only while active and enabled.
  virtual void Draw(Renderer& renderer) = 0;
};

}  // namespace engine::render
