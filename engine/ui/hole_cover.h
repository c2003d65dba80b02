#pragma once
#include "engine/ui/image.h"

namespace engine::ui {

/// A screen cover for transitions: paints the whole canvas in the image colour (black unless
/// set) outside a circle at the node's pivot whose diameter is the rect's width; the height is
/// not used. A width of 0 covers everything; a width past the canvas diagonal covers nothing.
class HoleCover : public Image {
 public:
  HoleCover() { SetColor({0, 0, 0, 1}); }
  static void Register(reflect::Registry& registry);

 protected:
  void BuildMesh(render::Mesh& mesh) override;
};

}  // namespace engine::ui
