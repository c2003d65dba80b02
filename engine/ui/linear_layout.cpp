/*
 * Lays children out in a row or a column with one body of code: vertical_ decides which axis is
 * along and which across, and the results are turned back into x and y at the end. Arrange hands
 * each child its rect through Place. PreferredSize adds up the same sizes, gaps and padding, so a
 * node of that size has no room to spare along the row. Setters only store and call Changed();
 * children move when Arrange next runs.
 */
#include "engine/ui/linear_layout.h"

#include <algorithm>

#include "engine/reflect/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void LinearLayout::SetSpacing(float spacing) {
  spacing_ = spacing;
  Changed();
}

void LinearLayout::SetControlChildSize(bool width, bool height) {
  controlChildWidth_ = width;
  controlChildHeight_ = height;
  Changed();
}

void LinearLayout::SetChildForceExpand(bool width, bool height) {
  childForceExpandWidth_ = width;
  childForceExpandHeight_ = height;
  Changed();
}

void LinearLayout::Arrange(const render::Rect& rect) const {
  const std::vector<RectTransform*> children = ActiveChildren();
  if (children.empty()) return;
  const float n = static_cast<float>(children.size());
  // Along is the axis the children follow each other on, across the other; offsets run from
  // the padded rect's left edge (x) or top edge (y).
  const float innerW = rect.w - padding_.left - padding_.right;
  const float innerH = rect.h - padding_.top - padding_.bottom;
  const float innerAlong = vertical_ ? innerH : innerW;
  const float innerAcross = vertical_ ? innerW : innerH;
  const bool controlAlong = vertical_ ? controlChildHeight_ : controlChildWidth_;
  const bool controlAcross = vertical_ ? controlChildWidth_ : controlChildHeight_;
  const bool expandAlong = vertical_ ? childForceExpandHeight_ : childForceExpandWidth_;
  const bool expandAcross = vertical_ ? childForceExpandWidth_ : childForceExpandHeight_;
  const float alignAlong = vertical_ ? AlignY() : AlignX();
  const float alignAcross = vertical_ ? AlignX() : AlignY();

  float total = spacing_ * (n - 1);
  for (const RectTransform* c : children) total += vertical_ ? c->size().y : c->size().x;
  const float spare = innerAlong - total;
  // Three children of 60 with spacing 10 total 200; in 300 that leaves 100 spare, a share of 33.3
  // each when expanding. Otherwise the block is shifted as a whole: centred it starts at 50. If
  // the children overflow by 40, spare is -40 and a centred block starts at -20, sticking out
  // equally at both ends.
  const float share = expandAlong && spare > 0 ? spare / n : 0;
  float along = share > 0 ? 0 : spare * alignAlong;
  for (RectTransform* c : children) {
    const float askAlong = vertical_ ? c->size().y : c->size().x;
    const float askAcross = vertical_ ? c->size().x : c->size().y;
    const float slot = askAlong + share;
    const float sizeAlong = controlAlong ? slot : askAlong;
    // Filling across takes both flags; with only one of them the child keeps the size it asks for
    // and is aligned instead.
    const float sizeAcross = controlAcross && expandAcross ? innerAcross : askAcross;
    // A child that does not fill its slot is aligned inside it: a slot 30 wider than the child,
    // centred, moves it in by 15.
    const float offAlong = along + (slot - sizeAlong) * alignAlong;
    const float offAcross = (innerAcross - sizeAcross) * alignAcross;
    const float x = padding_.left + (vertical_ ? offAcross : offAlong);
    const float yDown = padding_.top + (vertical_ ? offAlong : offAcross);
    const float w = vertical_ ? sizeAcross : sizeAlong;
    const float h = vertical_ ? sizeAlong : sizeAcross;
    // Offsets run down from the top but a rect starts at its bottom edge, with y upward. For
    // rect.y -50, height 100, yDown 10 and h 20, the child's y is 20 and its top 40, which is 10
    // below the top at 50.
    Place(*c, {rect.x + x, rect.y + rect.h - yDown - h, w, h});
    along += slot + spacing_;
  }
}

Vec2 LinearLayout::PreferredSize(const render::Rect&) const {
  const std::vector<RectTransform*> children = ActiveChildren();
  // The empty case is split off because size() - 1 is unsigned and would wrap round to a huge
  // count. An empty group asks for its padding alone.
  float along = children.empty() ? 0 : spacing_ * static_cast<float>(children.size() - 1);
  float across = 0;
  for (const RectTransform* c : children) {
    along += vertical_ ? c->size().y : c->size().x;
    across = std::max(across, vertical_ ? c->size().x : c->size().y);
  }
  const Vec2 pad{padding_.left + padding_.right, padding_.top + padding_.bottom};
  return vertical_ ? Vec2{across + pad.x, along + pad.y} : Vec2{along + pad.x, across + pad.y};
}

// A member of LinearLayout because the derived classes cannot name its private fields.
// `&T::spacing_` still has the type of a LinearLayout member, so the value types are spelled out.
template <class T>
void LinearLayout::RegisterFields(reflect::Registry& registry, const char* name) {
  registry.Component<T>(name)
      .template Field<LayoutPadding>("padding", &T::padding_)
      .template Field<float>("spacing", &T::spacing_)
      .template Field<TextAnchor>("childAlignment", &T::childAlignment_)
      .template Field<bool>("controlChildWidth", &T::controlChildWidth_)
      .template Field<bool>("controlChildHeight", &T::controlChildHeight_)
      .template Field<bool>("childForceExpandWidth", &T::childForceExpandWidth_)
      .template Field<bool>("childForceExpandHeight", &T::childForceExpandHeight_);
}

void HorizontalLayout::Register(reflect::Registry& registry) {
  RegisterFields<HorizontalLayout>(registry, "HorizontalLayout");
}

void VerticalLayout::Register(reflect::Registry& registry) { RegisterFields<VerticalLayout>(registry, "VerticalLayout"); }

}  // namespace engine::ui
