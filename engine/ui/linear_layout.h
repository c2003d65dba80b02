#pragma once
#include "engine/ui/layout_group.h"

namespace engine::reflect {
class Registry;
}

namespace engine::ui {

/// Places the node's active children one after another, left to right (HorizontalLayout) or
/// top to bottom (VerticalLayout), `spacing` apart. A child's own size is what it asks for;
/// with `controlChild...` the group sets that size, and with `childForceExpand...` the slots
/// share the room left over (along the row) or fill the padded rect (across it).
class LinearLayout : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float spacing);
  void SetControlChildSize(bool width, bool height);
  void SetChildForceExpand(bool width, bool height);

  void Arrange(const render::Rect& rect) const override;
  Vec2 PreferredSize(const render::Rect& rect) const override;

 protected:
  explicit LinearLayout(bool vertical) : vertical_(vertical) {}
  template <class T>
  static void RegisterFields(reflect::Registry& registry, const char* name);

 private:
  bool vertical_;
  float spacing_ = 0;
  bool controlChildWidth_ = false;
  bool controlChildHeight_ = false;
  bool childForceExpandWidth_ = false;
  bool childForceExpandHeight_ = false;
};

class HorizontalLayout : public LinearLayout {
 public:
  HorizontalLayout() : LinearLayout(false) {}
  static void Register(reflect::Registry& registry);
};

class VerticalLayout : public LinearLayout {
 public:
  VerticalLayout() : LinearLayout(true) {}
  static void Register(reflect::Registry& registry);
};

}  // namespace engine::ui
