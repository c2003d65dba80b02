#pragma once
#include "engine/core/component.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Limits its node's subtree to the node's rect: what lies outside is neither drawn (through the
/// renderer's clip, so the cut is exact to the pixel; nodes wholly outside are skipped) nor hit
/// by the pointer. Clips nest: a node shows only inside every clip above it. A rotated node
/// clips its drawing to its rect's bounding box.
class ClipRect : public Component {
 public:
  static void Register(reflect::Registry& registry);
};

}  // namespace engine::ui
