#include "engine/ui/linear_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/size_fitter.h"
#include "tests/engine/ui/ui_world.h"

namespace engine::ui {
namespace {

// A 300 x 400 list at the bottom-left of a 2560 x 1440 screen (a pixel a unit) holding children
// that ask for 100 x 50, 80 x 30 and 120 x 40.
class LinearWorld : public UiWorld {
 protected:
  template <class T>
  T& MakeList() {
    MakeWorld(2560, 1440, 0);
    RectTransform& list = AddNode("List");
    list.SetAnchorPreset(AnchorPreset::BottomLeft, true);
    list.SetSize({300, 400});
    children.clear();
    for (Vec2 size : {Vec2{100, 50}, Vec2{80, 30}, Vec2{120, 40}}) {
      children.push_back(&AddNode("Child", &list.gameObject()));
      children.back()->SetSize(size);
    }
    T& layout = list.gameObject().AddComponent<T>();
    layout.SetPadding({10, 10, 20, 0});
    layout.SetSpacing(5);
    return layout;
  }
  std::vector<RectTransform*> children;
};

TEST_F(LinearWorld, ChildrenFollowEachOtherByPaddingSpacingAlignmentAndExpansion) {
  struct Case {
    const char* what;
    bool vertical;
    TextAnchor alignment;
    bool control, expand;
    int probe;
    Vec2 bottomLeft, size;
  };
  const Case cases[] = {
      {"down from the top", true, TextAnchor::UpperLeft, false, false, 2, {10, 250}, {120, 40}},
      {"centred block", true, TextAnchor::MiddleCenter, false, false, 0, {100, 205}, {100, 50}},
      {"controlled and expanded", true, TextAnchor::UpperLeft, true, true, 0, {10, 246.6667f}, {280, 133.3333f}},
      {"controlled, second", true, TextAnchor::UpperLeft, true, true, 1, {10, 128.3333f}, {280, 113.3333f}},
      {"expanded slots only", true, TextAnchor::UpperLeft, false, true, 1, {10, 211.6667f}, {80, 30}},
      {"a row overflowing to the left", false, TextAnchor::LowerRight, false, false, 0, {-20, 0}, {100, 50}},
  };
  for (const Case& c : cases) {
    LinearLayout& layout = c.vertical ? static_cast<LinearLayout&>(MakeList<VerticalLayout>())
                                      : static_cast<LinearLayout&>(MakeList<HorizontalLayout>());
    layout.SetChildAlignment(c.alignment);
    layout.SetControlChildSize(c.control, c.control);
    layout.SetChildForceExpand(c.expand, c.expand);
    world->Tick();
    const Vec2 at = children[c.probe]->WorldCorners()[0];
    EXPECT_NEAR(at.x, c.bottomLeft.x, 1e-3f) << c.what;
    EXPECT_NEAR(at.y, c.bottomLeft.y, 1e-3f) << c.what;
    EXPECT_NEAR(children[c.probe]->width(), c.size.x, 1e-3f) << c.what;
    EXPECT_NEAR(children[c.probe]->height(), c.size.y, 1e-3f) << c.what;
  }
}

TEST_F(LinearWorld, AFitterSizesTheListToItsChildren) {
  MakeList<VerticalLayout>();
  RectTransform& list = *children[0]->gameObject().parent()->TryGet<RectTransform>();
  list.gameObject().AddComponent<SizeFitter>().SetFit(FitMode::PreferredSize, FitMode::PreferredSize);
  world->Tick();
  EXPECT_FLOAT_EQ(list.width(), 140) << "the widest child and the side padding";
  EXPECT_FLOAT_EQ(list.height(), 150) << "the children, two gaps and the top padding";
  EXPECT_FLOAT_EQ(children[0]->WorldCorners()[2].y, 130) << "the list's pivot (bottom-left) stays";
}

TEST_F(LinearWorld, InactiveChildrenGiveUpTheirSlotScaledToZeroKeepIt) {
  MakeList<VerticalLayout>();
  children[1]->gameObject().transform().localScale = {0, 0, 1};
  world->Tick();
  EXPECT_FLOAT_EQ(children[2]->WorldCorners()[0].y, 250);
  children[1]->gameObject().SetActive(false);
  world->Tick();
  EXPECT_FLOAT_EQ(children[2]->WorldCorners()[0].y, 285);
}

}  // namespace
}  // namespace engine::ui
