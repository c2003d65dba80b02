#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/require_child.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_input_world.h"

namespace engine::ui {
namespace {

class Panels : public UiInputWorld {
 protected:
  void SetUp() override { MakeInputWorld(); }
  void TearDown() override { world.reset(); }
};

// The demo panel loads with every reference in place and works with the pointer and keys.
TEST_F(Panels, TheGalleryLoadsAndItsControlsWork) {
  GameObject& gallery = world->Instantiate("UI/Gallery");
  world->Tick();
  Button& button = RequireChild<Button>(gallery, "Panel/Button");
  EXPECT_EQ(button.targetGraphic.Get(), button.gameObject().TryGet<Image>());
  EXPECT_FALSE(RequireChild<Button>(gallery, "Panel/Button Disabled").IsInteractable());
  EXPECT_TRUE(RequireChild<Toggle>(gallery, "Panel/Toggle On").graphic->enabled()) << "its check mark shows";
  EXPECT_FALSE(RequireChild<Toggle>(gallery, "Panel/Toggle Off").graphic->enabled());
  Slider& slider = RequireChild<Slider>(gallery, "Panel/Slider");
  EXPECT_FLOAT_EQ(slider.fillRect->width(), 0.6f * 600);
  ScrollView& view = RequireChild<ScrollView>(gallery, "Panel/Scroll View");
  EXPECT_FLOAT_EQ(view.content->height(), 30 * 70 + 29 * 4) << "thirty rows, fitted";
  EXPECT_FLOAT_EQ(view.verticalNormalizedPosition(), 1) << "at the top";

  // Each row is a copy of the row panel with its own references.
  Button& first = RequireChild<Button>(gallery, "Panel/Scroll View/Viewport/Content/Row 1");
  Button& last = RequireChild<Button>(gallery, "Panel/Scroll View/Viewport/Content/Row 30");
  EXPECT_EQ(first.targetGraphic->gameObject().parent(), &first.gameObject());
  EXPECT_EQ(last.targetGraphic->gameObject().parent(), &last.gameObject());

  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  const auto corners = button.gameObject().Get<RectTransform>().WorldCorners();
  ClickAt((corners[0] + corners[2]) * 0.5f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Panels, EveryPanelFileLoads) {
  RegisterUiTypes(world->registry());
  for (const auto& entry : std::filesystem::directory_iterator(world->assets().root() / "UI")) {
    const std::string name = entry.path().stem().string();
    if (name.rfind("UIDamageInfo", 0) == 0) continue;  // the game's own component: its tests load it
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(world->Instantiate("UI/" + name));
  }
}

TEST_F(Panels, RequireChildNamesThePanelAndThePath) {
  GameObject& gallery = world->Instantiate("UI/Gallery");
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"Panel/Nothing", "Gallery(Clone): Panel/Nothing: no such node"},
      {"Panel/Title", "Gallery(Clone): Panel/Title: the node has no Button"},
  };
  for (const auto& c : cases) {
    try {
      RequireChild<Button>(gallery, c.path);
      ADD_FAILURE() << c.path;
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace engine::ui
