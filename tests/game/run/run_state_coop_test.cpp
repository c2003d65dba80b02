// The master's run state reaches the other client; another client's forgeries do not.
#include <gtest/gtest.h>

#include "engine/net/network_view.h"
#include "game/core/network_manager.h"
#include "game/run/coeff_manager.h"
#include "tests/game/combat/two_games.h"

using engine::World;
using game::CoeffManager;
using game::NetworkManager;

namespace {

// Two games, host and guest, joined in one room. Run() and statics() answer for the client whose
// callback is running, so they are used only inside Do and TickUntil.
struct RunStateCoop : combat_test::TwoGames {
  void SetUp() override {
    MeetIn("run state");
    // A fatal failure inside MeetIn returns only from MeetIn, so SetUp has to stop by itself
    // before it touches the two worlds.
    if (HasFatalFailure()) return;
    // Each side waits for its own character and one more in the player list, so that both can send
    // and receive before the test begins.
    for (game_testing::WorldThread* w : {host.get(), guest.get()})
      ASSERT_TRUE(w->TickUntil([](World&) { return NetworkManager::GetMinePlayer() && NetworkManager::GetPlayers().size() == 1; },
                               "both characters"));
  }
  static CoeffManager& Run() { return *CoeffManager::instance(); }
};

TEST_F(RunStateCoop, StatueEditsAndTheBroadcastReachTheGuestAndForgeriesAreDropped) {
  host->Do([](World&) {
    CoeffManager::statics().StagesCompleted = 3;
    CoeffManager::EditStatuePoint(game::StatuePointType::Set, 5);
    CoeffManager::EditStatuePoint(game::StatuePointType::BossKill, 0);
  });
  // Points and stage are awaited separately, because nothing here promises that they arrive on the
  // same tick.
  ASSERT_TRUE(guest->TickUntil([](World&) { return Run().curStatue == 5 && Run().isBossKill; }, "the master's points"));
  ASSERT_TRUE(guest->TickUntil([](World&) { return CoeffManager::statics().StagesCompleted == 3; }, "the boss kill's stage"));

  // These fields are written directly, without a call that sends them, so the guest can learn of
  // them only from a broadcast.
  host->Do([](World&) {
    CoeffManager::statics().DifficultyValue = 3;
    Run().gameMode = game::GameMode::DilatationMode;
    Run().extendGreed = true;
  });
  ASSERT_TRUE(guest->TickUntil(
      [](World&) { return CoeffManager::statics().DifficultyValue == 3 && Run().gameMode == game::GameMode::DilatationMode && Run().extendGreed; },
      "the next broadcast"));

  // Both calls are well formed, and the second is a full message with only the difficulty changed.
  // Their content gives no ground for refusal, so the host has to drop them because of who sent
  // them.
  guest->Do([](World&) {
    engine::net::NetworkView* mine = NetworkManager::GetMineView();
    mine->RPC("SyncEditStatuePoint", engine::net::CallTarget::Others, std::int32_t{0}, false, false);
    engine::net::ValueMap forged = CoeffManager::CoeffMessage();
    forged["难度等级"] = engine::net::Value(1.0f);
    mine->RPC("SyncCoeff", engine::net::CallTarget::Others, forged);
  });
  // Waits until the host has logged both refusals. Without this, unchanged values below could just
  // mean that the calls had not arrived yet.
  ASSERT_TRUE(host->TickUntil(
      [&](World&) {
        return host->log().CountContaining("SyncEditStatuePoint from actor") == 1 &&
               host->log().CountContaining("SyncCoeff from actor") == 1;
      },
      "both forgeries dropped"));
  host->Do([](World&) {
    EXPECT_EQ(Run().curStatue, 5);
    EXPECT_TRUE(Run().isBossKill);
    EXPECT_EQ(CoeffManager::statics().DifficultyValue, 3);
  });
  // The guest's own edits and run state stay its own: it sends nothing for the master to refuse.
  guest->Do([](World&) { CoeffManager::EditStatuePoint(game::StatuePointType::Clear, 0); });
  // The guest runs first, so that anything it did send would be on its way before the host runs.
  // The counts staying at 1 show that nothing more came.
  guest->TickFor(200);
  host->TickFor(200);
  EXPECT_EQ(host->log().CountContaining("SyncEditStatuePoint from actor"), 1);
  EXPECT_EQ(host->log().CountContaining("SyncCoeff from actor"), 1);
}

}  // namespace
