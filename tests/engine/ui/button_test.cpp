/*
 * Drives a button with simulated pointer input and reads the outcome from one string. Each
 * listener appends its own letter, so the string shows both which listeners ran and in what order.
 * The second test adds listeners that change the list or destroy the button while a click is being
 * delivered.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/ui/ui_input_world.h"

namespace engine::ui {
namespace {

class Buttons : public UiInputWorld {
 protected:
  void SetUp() override {
    MakeInputWorld();
    button = &AddControl<Button>("Button", {});
    button->onClick.AddListener([this] { clicks += "a"; });
  }
  // The button's listener writes to clicks, which is destroyed before the inherited world, so the
  // world has to go first.
  void TearDown() override { world.reset(); }

  Button* button = nullptr;
  std::string clicks;
};

TEST_F(Buttons, ClickRunsListenersOnlyForAPressAndReleaseOnAnInteractableButton) {
  struct Case {
    const char* what;
    Vec2 pressAt, releaseAt;
    bool interactable;
    const char* clicks;
  };
  const Case cases[] = {
      {"click", kCentre, kCentre, true, "a"},
      {"moved a little inside", kCentre, kCentre + Vec2{5, 5}, true, "a"},
      {"released elsewhere", kCentre, {100, 100}, true, ""},
      {"pressed elsewhere, released on it", {100, 100}, kCentre, true, ""},
      {"disabled", kCentre, kCentre, false, ""},
  };
  for (const Case& c : cases) {
    clicks.clear();
    button->SetInteractable(c.interactable);
    MoveTo(c.pressAt);
    Press(true);
    // Press, move and release each get a tick of their own, so the button meets them in separate
    // frames.
    world->Tick();
    MoveTo(c.releaseAt);
    world->Tick();
    Press(false);
    world->Tick();
    EXPECT_EQ(clicks, c.clicks) << c.what;
  }
}

TEST_F(Buttons, ListenersRunInOrderAndMayRemoveListenersOrDestroyTheButton) {
  // Filled in only after the listener below is added; that listener captures it by reference and
  // reads the id at the click.
  std::uint32_t third = 0;
  button->onClick.AddListener([&] {
    clicks += "b";
    button->onClick.RemoveListener(third);  // not yet run: it does not run
    button->onClick.AddListener([&] { clicks += "x"; });  // waits for the next click
  });
  third = button->onClick.AddListener([&] { clicks += "c"; });
  button->onClick.AddListener([&] {
    clicks += "d";
    world->Destroy(button->gameObject());
  });
  ClickAt(kCentre);
  EXPECT_EQ(clicks, "abd");
  world->Tick();
  EXPECT_EQ(world->Find("Canvas/Button"), nullptr);
}

}  // namespace
}  // namespace engine::ui
