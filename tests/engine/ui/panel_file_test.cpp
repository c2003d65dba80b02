#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/sdl_render_backend.h"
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
  GameObject& copy = world->Clone(last.gameObject(), &view.content->gameObject());
  EXPECT_EQ(copy.Get<Button>().targetGraphic->gameObject().parent(), &copy) << "a cloned row points into itself";

  world->Tick();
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

// The gallery drawn by the software renderer at 1280 x 720 (kept as build/ui_gallery.png): half
// a canvas unit a pixel, so a widget at canvas (x, y) from the centre shows at pixel
// (640 + x / 2, 360 + y / 2) from the bottom-left.
TEST(GalleryScreenshot, EachControlShowsItsState) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  render::WindowOptions options;
  options.display = {1280, 720, false, 0};
  options.software = true;
  std::string error;
  auto backend = render::SdlRenderBackend::Create(options, error);
  ASSERT_TRUE(backend) << error;
  World world(WorldOptions{.logToStderr = false});
  RegisterUiTypes(world.registry());
  world.AddService<input::InputService>(false);
  world.AddService<UIService>(world);
  auto& service = world.AddService<render::RenderService>(std::move(backend), world.assets().root(), false);
  service.OpenFont("");
  service.CaptureFrames();
  world.Instantiate("UI/Gallery");
  world.Tick(2);
  std::filesystem::create_directories("build");
  ASSERT_TRUE(service.renderer().SaveLastFrame("build/ui_gallery.png", error)) << error;
  const render::Image& frame = service.renderer().lastFrame();
  const auto px = [&](int x, int y) { return frame.At(x, 719 - y); };
  const render::Color grey = render::ToColor8({0.25f, 0.27f, 0.33f, 1});
  EXPECT_EQ(px(110, 530), grey) << "a button's corner";
  EXPECT_LT(px(310, 530).r, grey.r - 20) << "the disabled button is dimmed";
  EXPECT_EQ(px(140, 420), render::ToColor8({0.35f, 0.85f, 0.45f, 1})) << "the check mark of the toggle on";
  EXPECT_EQ(px(215, 420), grey) << "no check mark on the toggle off";
  EXPECT_EQ(px(200, 300), render::ToColor8({0.3f, 0.6f, 1, 1})) << "the slider's fill";
  EXPECT_EQ(px(400, 300), grey) << "the slider past its value";
  EXPECT_EQ(px(900, 470), grey) << "the first row";
  EXPECT_NE(px(900, 125), grey) << "rows below the view are clipped";
  const render::Color orange = render::ToColor8({1, 0.5f, 0.2f, 1});
  EXPECT_EQ(px(560, 480), orange) << "the radial fill's top-right quarter";
  EXPECT_NE(px(520, 440), orange) << "and not its bottom-left";
}

}  // namespace
}  // namespace engine::ui
