/*
 * Shared base of the layout groups: a change marks the layout dirty through the node's
 * RectTransform, while subclasses collect children and set their rects here.
 */
#include "engine/ui/layout_group.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void LayoutGroup::SetPadding(const LayoutPadding& padding) {
  padding_ = padding;
  Changed();
}

void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
  childAlignment_ = alignment;
  Changed();
}

void LayoutGroup::Changed() const {
  if (const RectTransform* rt = gameObject().TryGet<RectTransform>()) rt->MarkLayoutDirty();
}

void LayoutGroup::Place(RectTransform& child, const render::Rect& slot) { child.Place(slot); }

// Dead handles and children without a RectTransform are left out too, so they add no spacing in
// the subclasses.
std::vector<RectTransform*> LayoutGroup::ActiveChildren() const {
  std::vector<RectTransform*> out;
  for (auto h : gameObject().children()) {
    GameObject* child = h.Get();
    if (!child || !child->activeSelf()) continue;
    if (RectTransform* rt = child->TryGet<RectTransform>()) out.push_back(rt);
  }
  return out;
}

}  // namespace engine::ui
