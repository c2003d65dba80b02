/*
 * Works out a node's size from its content. Fit replaces only the axes set to PreferredSize and
 * returns the others as given; a change of mode or of enabled state marks the layout dirty, so
 * that the size is asked for again.
 */
#include "engine/ui/size_fitter.h"

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void SizeFitter::SetFit(FitMode horizontal, FitMode vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  Changed();
}

void SizeFitter::Changed() const {
  if (const RectTransform* rt = gameObject().TryGet<RectTransform>()) rt->MarkLayoutDirty();
}

Vec2 SizeFitter::Fit(Vec2 size) const {
  const GameObject& self = gameObject();
  const bool fitW = horizontal_ == FitMode::PreferredSize;
  const bool fitH = vertical_ == FitMode::PreferredSize;
  // A label takes precedence over a layout group. Its width is settled first because the height
  // depends on where the text wraps at that width.
  if (const Label* label = self.TryGet<Label>()) {
    if (fitW) size.x = label->preferredWidth();
    if (fitH) size.y = label->preferredHeight(size.x);
    return size;
  }
  // A disabled group does not count, and the size then comes back unchanged.
  if (const LayoutGroup* group = self.TryGet<LayoutGroup>(); group && group->enabled()) {
    const Vec2 preferred = group->PreferredSize({0, 0, size.x, size.y});
    if (fitW) size.x = preferred.x;
    if (fitH) size.y = preferred.y;
  }
  return size;
}

void SizeFitter::Register(reflect::Registry& registry) {
  registry.Enum<FitMode>("FitMode", {{"Unconstrained", FitMode::Unconstrained}, {"PreferredSize", FitMode::PreferredSize}});
  registry.Component<SizeFitter>("SizeFitter")
      .Field("horizontalFit", &SizeFitter::horizontal_)
      .Field("verticalFit", &SizeFitter::vertical_);
}

}  // namespace engine::ui
