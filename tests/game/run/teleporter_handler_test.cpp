// The boss scene's teleporter in the game as it starts: on to the next stage, or the end of the
// run once the game mode's last stage is done.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/run/coeff_manager.h"
#include "game/run/teleporter_handler.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace {

using game::GameMode;

// Each row puts the run at a stage and uses a new teleporter once. Normal mode leads from 2 to 3
// and ends at 3; dilatation mode leads from 4 to 5 and ends at 5. The last row starts beyond the
// end, at 7, and must come back to 5, so ending the run also caps the stage.
TEST(TeleporterHandler, LeadsOnUntilTheGameModesLastStageThenEndsTheRun) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  ASSERT_NE(game_testing::StartInHub(*world), nullptr);
  game::FinishMenuHandler* finish = game::UIManager::GetFinishMenu();
  ASSERT_NE(finish, nullptr);
  const struct {
    GameMode mode;
    float stagesBefore;
    bool ends;
    float stagesAfter;
  } rows[] = {
      {GameMode::DemoMode, 1, true, 1},         {GameMode::NormalMode, 2, false, 3},
      {GameMode::NormalMode, 3, true, 3},       {GameMode::DilatationMode, 4, false, 5},
      {GameMode::DilatationMode, 5, true, 5},   {GameMode::DilatationMode, 7, true, 5},
  };
  auto& run = game::CoeffManager::statics();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << int(row.mode) << ", stage " << row.stagesBefore);
    game::CoeffManager::instance()->gameMode = row.mode;
    run.StagesCompleted = row.stagesBefore;
    // The clock and the score screen are both reset, so whichever is on afterwards was turned on
    // by this row. Exactly one of them must be.
    run.isStart = false;
    finish->isOpen = false;
    auto& gate = world->CreateObject("Teleporter");
    gate.AddComponent<game::TeleporterHandler>().StartNextLevel();
    world->Tick(5);
    EXPECT_EQ(run.StagesCompleted, row.stagesAfter);
    EXPECT_EQ(finish->isOpen, row.ends) << "the score screen";
    EXPECT_EQ(run.isStart, !row.ends) << "the run clock";
    // The used teleporter goes before the next row creates its own.
    world->Destroy(gate);
    world->Tick();
  }
}

}  // namespace
