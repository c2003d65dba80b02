/*
 * Runs the started game with a renderer that draws nothing, flips the UI mode and reads back after
 * one tick whether the cursor is visible and grabbed.
 */
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

#include "engine/render/headless_render_backend.h"
#include "engine/render/render_service.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

// The game as it starts, with a headless renderer that records the cursor.
TEST(UiMode, EachPhysicsStepShowsAndFreesTheCursorOnlyInUiMode) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  auto backend = std::make_unique<engine::render::HeadlessRenderBackend>();
  // Taken before the move: the service then owns the backend, but the object stays where it is.
  const engine::render::HeadlessRenderBackend& cursor = *backend;
  world->AddService<engine::render::RenderService>(std::move(backend), world->assets().root(), true);
  game::UIManager& hub = *game::UIManager::instance();
  // Off, on, off, so that both changes of the mode are seen.
  const struct {
    bool uiMode, visible, grabbed;
  } steps[] = {{false, false, true}, {true, true, false}, {false, false, true}};
  for (const auto& s : steps) {
    hub.isUIMode = s.uiMode;
    world->Tick();
    EXPECT_EQ(cursor.cursorVisible(), s.visible) << s.uiMode;
    EXPECT_EQ(cursor.cursorGrabbed(), s.grabbed) << s.uiMode;
  }
}

}  // namespace
