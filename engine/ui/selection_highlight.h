#pragma once
#include "engine/ui/image.h"

namespace engine::ui {

/// A text field's selection: a band across its label's rect from `from` to `to` canvas units
/// right of the rect's left edge. It sits on the label's own node, so it draws under the text.
class SelectionHighlight : public Image {
 public:
  SelectionHighlight() { hitTarget = false; }
  void SetSpan(float from, float to);
  float from() const { return from_; }
  float to() const { return to_; }

 protected:
  void BuildMesh(render::Mesh& mesh) override;

 private:
  float from_ = 0;
  float to_ = 0;
};

}  // namespace engine::ui
