/*
 * Checks that a ToggleGroup keeps one of its toggles on, whether they are switched by click or
 * from code, and even when a listener switches another in between. The fixture's listeners log
 * each change as a name with + or -, so one string shows the order of the notices.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/ui/ui_input_world.h"

namespace engine::ui {
namespace {

class Toggles : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    group = &AddNode("Group").gameObject().AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      // The centres are 300 apart, which puts B in the middle, where a click at kCentre lands.
      Toggle& t = AddControl<Toggle>(names[i], {-300.0f + 300 * i, 0}, {200, 100}, &group->gameObject());
      RectTransform& check = AddNode("Check", &t.gameObject());
      t.graphic = check.gameObject().AddComponent<Image>().HandleAs<Image>();
      t.group = group->HandleAs<ToggleGroup>();
      t.onValueChanged.AddListener([this, i](bool on) { events += std::string(names[i]) + (on ? "+ " : "- "); });
      toggles[i] = &t;
    }
  }
  void TearDown() override { world.reset(); }

  static constexpr const char* names[3] = {"A", "B", "C"};
  ToggleGroup* group = nullptr;
  Toggle* toggles[3] = {};
  std::string events;
};

TEST_F(Toggles, AGroupSwitchesTheOthersOffFirstAndKeepsOneOn) {
  Toggle& a = *toggles[0];
  Toggle& b = *toggles[1];
  a.SetOn(true);
  EXPECT_EQ(events, "A+ ") << "a set from code notifies";
  EXPECT_TRUE(a.graphic->enabled()) << "the check mark shows";
  events.clear();
  ClickAt(kCentre);  // B
  EXPECT_EQ(events, "A- B+ ");
  EXPECT_FALSE(a.graphic->enabled());
  events.clear();
  ClickAt(kCentre);
  EXPECT_EQ(events, "") << "the group's only toggle on stays on";
  EXPECT_TRUE(b.isOn());
  group->allowAllOff = true;
  ClickAt(kCentre);
  EXPECT_EQ(events, "B- ");
  events.clear();
  b.SetOn(true, false);
  EXPECT_EQ(events, "") << "a silent set";
  EXPECT_TRUE(b.isOn());
}

TEST_F(Toggles, AHandlerMaySwitchAnotherToggleOfTheGroup) {
  Toggle& a = *toggles[0];
  Toggle& c = *toggles[2];
  a.SetOn(true);
  // Whenever A goes off, C is switched on: C's on must not leave two toggles on.
  a.onValueChanged.AddListener([&](bool on) {
    if (!on) c.SetOn(true);
  });
  events.clear();
  toggles[1]->SetOn(true);
  // Turning A off runs its listeners in the order they were added: the log first, then the one
  // that switches C on. That happens inside B's own switch, which then has to turn C off too
  // before it announces B.
  EXPECT_EQ(events, "A- C+ C- B+ ");
  int on = 0;
  for (Toggle* t : toggles) on += t->isOn();
  EXPECT_EQ(on, 1);
  EXPECT_TRUE(toggles[1]->isOn());
}

}  // namespace
}  // namespace engine::ui
