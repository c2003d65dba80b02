// The circle wipe as the software renderer draws it over the game's first frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/render_service.h"
#include "engine/render/sdl_render_backend.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

// The game's settings open a 1280 x 720 view.
constexpr int kW = 1280, kH = 720;
constexpr engine::render::Color kClear{80, 80, 80, 255};

bool IsBlack(engine::render::Color c) { return c.r < 8 && c.g < 8 && c.b < 8; }

TEST(TransitionDraw, TheCircleCoversAllButItsHoleAndThenEverything) {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing_support::TempAssets data;
  engine::render::WindowOptions options;
  options.display = {kW, kH, false, 0};
  options.software = true;
  std::string error;
  auto backend = engine::render::SdlRenderBackend::Create(options, error);
  ASSERT_TRUE(backend) << error;
  // The renderer comes before the managers, as the game adds it, so that the panels draw.
  engine::render::RenderService* service = nullptr;
  auto world = game_testing::MakeGameWorld(data.root(), [&](engine::World& w) {
    service = &w.AddService<engine::render::RenderService>(std::move(backend), w.assets().root(), false);
  });
  engine::render::RenderService& render = *service;
  render.renderer().clearColor = kClear;
  render.CaptureFrames();
  const auto px = [&](int x, int y) { return render.renderer().lastFrame().At(x, kH - 1 - y); };

  game::TransitionMenuHandler& menu = *game::UIManager::GetTransitionMenu();
  world->routines().Start(
      game::TransitionMenuHandler::PlayCircleStart(menu.HandleAs<game::TransitionMenuHandler>(), {}, 1000, 1, 1, 0.5f));
  world->Tick(75);
  // 1000 of 2560 units wide: a hole 500 pixels across at the centre.
  EXPECT_TRUE(IsBlack(px(5, 5)));
  EXPECT_TRUE(IsBlack(px(kW / 2 + 270, kH / 2)));
  EXPECT_FALSE(IsBlack(px(kW / 2, kH / 2)));
  EXPECT_FALSE(IsBlack(px(kW / 2 + 230, kH / 2)));
  world->Tick(60);
  EXPECT_TRUE(IsBlack(px(kW / 2, kH / 2))) << "closed";
}

}  // namespace
