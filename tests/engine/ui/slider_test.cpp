/*
 * Checks how a Slider turns values set from code, pointer positions and navigation moves into a
 * clamped value, and when it tells its listeners. The fixture's listener appends each notified
 * value to a list, so the tests can compare both the value held and the exact sequence of notices.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/engine/ui/ui_input_world.h"

namespace engine::ui {
namespace {

// A 1000 x 40 slider centred on the screen (780..1780), its fill stretched under a track that
// fills the slider.
class Sliders : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    slider = &AddControl<Slider>("Slider", {}, {1000, 40});
    RectTransform& area = AddNode("Fill Area", &slider->gameObject());
    area.SetAnchorPreset(AnchorPreset::StretchAll);
    area.SetSize({0, 0});
    RectTransform& fill = AddNode("Fill", &area.gameObject());
    fill.SetSize({0, 0});
    fill.gameObject().AddComponent<Image>();
    slider->fillRect = fill.HandleAs<RectTransform>();
    slider->onValueChanged.AddListener([this](float v) { notified.push_back(v); });
  }
  void TearDown() override { world.reset(); }

  // Ticks first, so that the fill's width is read after the slider has laid it out for the current
  // value.
  float FillWidth() {
    world->Tick();
    return slider->fillRect->width();
  }

  Slider* slider = nullptr;
  std::vector<float> notified;
};

TEST_F(Sliders, ValuesAreClampedAndNeverNotifyNaN) {
  // A hand-edited settings file can hold any volume; the menu shows half of it.
  slider->SetValue(0.5f);
  struct Case {
    float set;
    bool integers;
    float value;
    bool notifies;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case starts from the value the one before left, which decides whether it notifies: the
  // first NaN finds 0 and is silent, the second finds 0.6 and reports 0. With integers on, 0.9
  // rounds to the 1 already held.
  const Case cases[] = {
      {0.25f, false, 0.25f, true}, {7 * 0.5f, false, 1, true}, {-3, false, 0, true},
      {nan, false, 0, false},  // NaN reads as min, which it already is
      {0.6f, false, 0.6f, true},  {nan, false, 0, true},       {std::numeric_limits<float>::infinity(), false, 1, true},
      {0.4f, true, 0, true},      {0.6f, true, 1, true},       {0.9f, true, 1, false},
  };
  for (const Case& c : cases) {
    slider->SetIntegersOnly(c.integers);
    // Cleared after SetIntegersOnly, so the list holds only what SetValue sends.
    notified.clear();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value) << c.set;
    ASSERT_EQ(notified.empty(), !c.notifies) << c.set;
    if (c.notifies) {
      EXPECT_FLOAT_EQ(notified.back(), c.value) << c.set;
    }
    EXPECT_FALSE(std::isnan(slider->value()));
  }
  slider->SetIntegersOnly(false);
  // Bounds given in the wrong order are swapped, so min never exceeds max here.
  slider->SetRange(2, -2);
  EXPECT_EQ(slider->min(), -2);
  EXPECT_EQ(slider->max(), 2);
}

TEST_F(Sliders, PressAndDragSetTheValueAlongTheTrackAndTheFillFollows) {
  ClickAt({780 + 250, 720});
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FLOAT_EQ(FillWidth(), 250);
  MoveTo({780 + 100, 720});
  Press(true);
  world->Tick();
  MoveTo({780 + 900, 700});  // off the slider vertically: the drag goes on
  world->Tick();
  MoveTo({2400, 700});
  world->Tick();
  Press(false);
  world->Tick();
  EXPECT_FLOAT_EQ(slider->value(), 1);
  // One notice per changed value: the click, the press at 100 / 1000, the move to 900 / 1000, then
  // the end of the track. The releases add none.
  EXPECT_EQ(notified, (std::vector<float>{0.25f, 0.1f, 0.9f, 1}));
  slider->SetDirection(SliderDirection::RightToLeft);
  ClickAt({780 + 250, 720});
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  slider->SetRange(0, 10);
  slider->SetIntegersOnly(true);
  // From the right the press is at 1 - 0.14 = 0.86 of the track, 8.6 in the range 0 to 10, which
  // rounds to 9.
  ClickAt({780 + 140, 720});
  EXPECT_FLOAT_EQ(slider->value(), 9);
  EXPECT_TRUE(slider->OnMove({-1, 0})) << "right to left: left adds";
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_FALSE(slider->OnMove({0, 1})) << "up leaves a horizontal slider";
}

}  // namespace
}  // namespace engine::ui
