/*
 * Drives a ScrollView over a column of buttons with injected mouse input and checks where the
 * content comes to rest. The fixture builds the tree by hand; each test then moves pointer or
 * wheel, ticks the world and reads the content's anchored y. That y is 0 at the top and grows as
 * the rows move up, while the normalized position runs from 1 at the top to 0 at the bottom.
 */
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/scrollbar.h"
#include "tests/engine/ui/ui_input_world.h"

namespace engine::ui {
namespace {

// A 400 x 300 view centred on the screen (1080..1480 x 570..870) over 30 rows of 50, each a
// button: 1200 units of content hidden below the top.
class Scrolling : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    RectTransform& root = AddNode("Scroll View");
    root.SetSize({400, 300});
    view = &root.gameObject().AddComponent<ScrollView>();
    RectTransform& viewport = AddNode("Viewport", &root.gameObject());
    viewport.SetAnchorPreset(AnchorPreset::StretchAll);
    viewport.SetSize({0, 0});
    viewport.gameObject().AddComponent<ClipRect>();
    RectTransform& rows = AddNode("Content", &viewport.gameObject());
    rows.SetAnchorPreset(AnchorPreset::StretchTop, true);
    rows.SetPivot({0.5f, 1});
    view->content = rows.HandleAs<RectTransform>();
    view->viewport = viewport.HandleAs<RectTransform>();
    // AddRow parents its button to view->content, so the content handle has to be set before this
    // loop.
    for (int i = 0; i < 30; ++i) AddRow(i);
    SetRowCount(30);
    RectTransform& bar = AddNode("Scrollbar", &root.gameObject());
    bar.SetAnchorPreset(AnchorPreset::StretchRight, true);
    bar.SetSize({20, 0});
    bar.gameObject().AddComponent<Image>();
    RectTransform& handle = AddNode("Handle", &bar.gameObject());
    handle.SetSize({0, 0});
    Scrollbar& scrollbar = bar.gameObject().AddComponent<Scrollbar>();
    scrollbar.handleRect = handle.HandleAs<RectTransform>();
    view->verticalScrollbar = scrollbar.HandleAs<Scrollbar>();
    view->SetEnabled(false);  // takes in the scrollbar when enabled
    view->SetEnabled(true);
    world->Tick();
  }
  // Destroys the world while the fixture's own members still exist, as the row listeners write to
  // clicks through this.
  void TearDown() override { world.reset(); }

  void AddRow(int i) {
    // With the StretchTop preset set next, y counts from the content's top edge: row 3 has its
    // centre at -175.
    Button& row = AddControl<Button>("Row", {0, -25.0f - 50 * i}, {0, 50}, &view->content->gameObject());
    row.gameObject().Get<RectTransform>().SetAnchorPreset(AnchorPreset::StretchTop);
    row.onClick.AddListener([this] { ++clicks; });
  }
  // Sizes the content without adding rows. With n = 30 it is 1500 high, which leaves 1500 - 300 =
  // 1200 to scroll.
  void SetRowCount(int n) { view->content->SetSize({0, 50.0f * n}); }
  float ContentY() const { return view->content->anchoredPosition().y; }
  // Gives the press, each move and the release a frame of their own, so the view sees a path and
  // not one jump.
  void DragBy(Vec2 from, std::initializer_list<Vec2> moves) {
    MoveTo(from);
    Press(true);
    world->Tick();
    for (Vec2 m : moves) {
      MoveTo(m);
      world->Tick();
    }
    Press(false);
    world->Tick();
  }

  ScrollView* view = nullptr;
  int clicks = 0;
};

TEST_F(Scrolling, TheWheelScrollsWithinTheContent) {
  MoveTo(kCentre);
  struct Case {
    float wheel, contentY;
  };
  // The steps add up on one view, 40 units a notch: from 40, two notches give 120, a hundred stop
  // at 1200, one back gives 1160.
  const Case cases[] = {{1, 0}, {-1, 40}, {-2, 120}, {-100, 1200}, {1, 1160}};
  for (const Case& c : cases) {
    Inject("<Mouse>/scroll", {0, c.wheel});
    world->Tick();
    EXPECT_FLOAT_EQ(ContentY(), c.contentY) << c.wheel;
  }
  EXPECT_NEAR(view->verticalNormalizedPosition(), 40.0f / 1200, 1e-5f);
  Scrollbar& bar = *view->verticalScrollbar.Get();
  EXPECT_NEAR(bar.size(), 300.0f / 1500, 1e-5f) << "the handle shows the visible share";
  EXPECT_NEAR(bar.value(), 40.0f / 1200, 1e-5f);
  bar.SetValue(1);
  EXPECT_FLOAT_EQ(ContentY(), 0) << "the scrollbar moves the content";
  // The handle is a fifth of the 300 high bar, 60, so its lower edge travels 240. With its middle
  // at 720 that edge is 120 up, and 120 / 240 is 0.5; at 575 the handle stops at the foot, value
  // 0.
  ClickAt({1470, 575});
  EXPECT_FLOAT_EQ(ContentY(), 1200) << "a press at the bar's foot takes the handle there";
  ClickAt({1470, 720});
  EXPECT_NEAR(bar.value(), 0.5f, 0.01f) << "the handle's middle follows the pointer";
}

TEST_F(Scrolling, ADragOnARowScrollsAndClicksNothing) {
  view->inertia = false;
  DragBy(kCentre, {kCentre + Vec2{0, 15}, kCentre + Vec2{0, 115}});
  EXPECT_FLOAT_EQ(ContentY(), 100) << "from where the drag began, 15 pixels up";
  EXPECT_EQ(clicks, 0);
  ClickAt(kCentre);
  EXPECT_EQ(clicks, 1) << "a click without a drag still clicks the row";

  // Dragged past the top it follows part of the way, then springs back.
  view->SetVerticalNormalizedPosition(1);
  // Spelled out instead of calling DragBy, because the overshoot must be read before the release
  // lets the content spring back.
  MoveTo(kCentre);
  Press(true);
  world->Tick();
  MoveTo(kCentre + Vec2{0, -15});
  world->Tick();
  MoveTo(kCentre + Vec2{0, -215});
  world->Tick();
  EXPECT_LT(ContentY(), -20);
  EXPECT_GT(ContentY(), -200);
  Press(false);
  world->Tick(50);
  EXPECT_NEAR(ContentY(), 0, 0.5f);

  // Clamped, the content stops at its bounds.
  view->movement = ScrollMovement::Clamped;
  DragBy(kCentre, {kCentre + Vec2{0, -15}, kCentre + Vec2{0, -215}});
  EXPECT_NEAR(ContentY(), 0, 1e-3f);
}

TEST_F(Scrolling, AFlungDragGlidesOnAndStops) {
  DragBy(kCentre, {kCentre + Vec2{0, 15}, kCentre + Vec2{0, 45}, kCentre + Vec2{0, 75}});
  const float released = ContentY();
  EXPECT_GT(view->velocity().y, 0);
  world->Tick(10);
  EXPECT_GT(ContentY(), released + 10) << "inertia carries it on";
  world->Tick(200);
  // Exactly 0, not nearly: the glide has to end, or the content would go on creeping.
  EXPECT_EQ(view->velocity().y, 0);
  const float stopped = ContentY();
  world->Tick(5);
  EXPECT_EQ(ContentY(), stopped);
}

TEST_F(Scrolling, TheBottomIsFoundAfterTheContentGrows) {
  view->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(ContentY(), 1200);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
  // Ten more rows in the same frame, then to the bottom: the grown content is measured.
  for (int i = 30; i < 40; ++i) AddRow(i);
  SetRowCount(40);
  view->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(ContentY(), 1700);
  world->Tick(5);
  // Row 33 now spans 870 to 920, just above the view's top edge, so only clipping keeps the hit
  // test at y 900 from finding it.
  EXPECT_FLOAT_EQ(ContentY(), 1700);
  // Rows scrolled out of the view are not hit.
  EXPECT_EQ(ui->HitTest({1280, 900}), nullptr);
}

}  // namespace
}  // namespace engine::ui
