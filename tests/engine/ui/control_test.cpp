/*
 * Checks how a control reacts to input and how it picks a neighbour for navigation. The first test
 * walks one control through a sequence of pointer, selection and activation changes, ticking the
 * world after each and comparing state, tint and selection. The second lays out five controls and
 * asks the middle one for its neighbour under the automatic, explicit and disabled navigation
 * modes.
 */
#include "engine/ui/control.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "tests/engine/ui/ui_input_world.h"

namespace engine::ui {
namespace {

class Controls : public UiInputWorld {
 protected:
  void SetUp() override { MakeInputWorld(); }
  void TearDown() override { world.reset(); }

  Control& Add(const char* name, Vec2 at, GameObject* parent = nullptr) {
    return AddControl<Control>(name, at, {200, 100}, parent);
  }
  static Color Tint(const Control& c) { return c.targetGraphic->tint(); }
};

TEST_F(Controls, StatesTintTheTargetAndAPressSelects) {
  RectTransform& backdrop = AddNode("Backdrop");  // a hit target that is not a control
  backdrop.SetSize({2000, 1000});
  backdrop.gameObject().AddComponent<Image>();
  Control& a = Add("A", {}, &backdrop.gameObject());
  const Color authored{0.5f, 0.25f, 1, 1};
  // A colour other than white lets the last checks tell the authored colour, the tint and their
  // product apart.
  a.targetGraphic->SetColor(authored);
  const ControlColors& k = a.colors;
  struct Step {
    const char* what;
    std::function<void()> act;
    ControlState state;
    Color tint;
    bool selected;
  };
  // The rows share one control and each starts where the one before ended, so their order matters.
  // Selection outlasts the release and the pointer leaving, and ends when a press lands on the
  // backdrop. The click made while disabled also leaves the pointer over the control, which is why
  // it comes back Highlighted and not Normal once interactable. Deactivating it drops the
  // selection, so it returns Highlighted and not Selected.
  const Step steps[] = {
      {"untouched", [] {}, ControlState::Normal, k.normal, false},
      {"hovered", [&] { MoveTo(kCentre); }, ControlState::Highlighted, k.highlighted, false},
      {"held", [&] { Press(true); }, ControlState::Pressed, k.pressed, true},
      {"released", [&] { Press(false); }, ControlState::Selected, k.selected, true},
      {"left", [&] { MoveTo({400, 400}); }, ControlState::Selected, k.selected, true},
      {"pressed on no control", [&] { Press(true); }, ControlState::Normal, k.normal, false},
      {"released there", [&] { Press(false); }, ControlState::Normal, k.normal, false},
      {"selected from code", [&] { ui->SetSelected(a.objectHandle()); }, ControlState::Selected, k.selected, true},
      {"made non-interactable", [&] { a.SetInteractable(false); }, ControlState::Disabled, k.disabled, false},
      {"pressed while disabled", [&] { ClickAt(kCentre); }, ControlState::Disabled, k.disabled, false},
      {"interactable again", [&] { a.SetInteractable(true); }, ControlState::Highlighted, k.highlighted, false},
      {"selected by a click", [&] { ClickAt(kCentre); }, ControlState::Selected, k.selected, true},
      {"deactivated", [&] { a.gameObject().SetActive(false); }, ControlState::Disabled, k.disabled, false},
      {"active again", [&] { a.gameObject().SetActive(true); }, ControlState::Highlighted, k.highlighted, false},
  };
  for (const Step& s : steps) {
    s.act();
    world->Tick();
    EXPECT_EQ(a.state(), s.state) << s.what;
    EXPECT_EQ(Tint(a), s.tint) << s.what;
    EXPECT_EQ(ui->selected() == a.objectHandle(), s.selected) << s.what;
  }
  // The tint goes over the authored colour and leaves it as it was.
  EXPECT_EQ(a.targetGraphic->color(), authored);
  a.targetGraphic->RebuildMesh(nullptr);
  // The last step left the control highlighted, so each vertex channel should be the authored one
  // times the highlight's, for example 0.5 * h.r for red.
  const Color h = k.highlighted;
  EXPECT_EQ(a.targetGraphic->mesh().vertices.at(0).color,
            render::ToColor8({authored.r * h.r, authored.g * h.g, authored.b * h.b, authored.a * h.a}));
}

TEST_F(Controls, NavigationFindsTheNearestControlThatWayOrTheNamedOne) {
  // left   centre   right       far right
  //         above
  Control& centre = Add("Centre", {});
  Control& left = Add("Left", {-300, 0});
  // Right is a little off the axis but half as far away as Far Right, so it should win until it is
  // disabled.
  Control& right = Add("Right", {300, 20});
  Add("Far Right", {600, 0});
  Control& above = Add("Above", {40, 300});
  world->Tick();
  struct Case {
    const char* what;
    Vec2 direction;
    Control* expect;
  };
  const Case automatic[] = {
      {"right", {1, 0}, &right}, {"left", {-1, 0}, &left}, {"up", {0, 1}, &above}, {"down", {0, -1}, nullptr}};
  for (const Case& c : automatic) EXPECT_EQ(centre.FindNeighbour(c.direction), c.expect) << c.what;

  right.SetInteractable(false);
  EXPECT_EQ(centre.FindNeighbour({1, 0})->gameObject().name(), "Far Right") << "a disabled control is passed by";
  right.SetInteractable(true);

  // In explicit mode position plays no part: Left is named as the neighbour below although it lies
  // to the side.
  centre.navigation.mode = NavigationMode::Explicit;
  centre.navigation.down = left.objectHandle();
  EXPECT_EQ(centre.FindNeighbour({0, -1}), &left);
  EXPECT_EQ(centre.FindNeighbour({1, 0}), nullptr) << "nothing named that way";
  // The handle for down is still set here, and this mode has to ignore it.
  centre.navigation.mode = NavigationMode::None;
  EXPECT_EQ(centre.FindNeighbour({0, -1}), nullptr);
}

}  // namespace
}  // namespace engine::ui
