// The run, camera and HUD calls a client sends on its own character, between two started games
// on two threads against the real room server.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/camera_manager.h"
#include "game/core/network_manager.h"
#include "game/core/uuid.h"
#include "game/run/coeff_manager.h"
#include "game/ui/ui_custom_track.h"
#include "game/ui/ui_hud_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/game/combat/two_games.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using game::NetworkManager;
using game_testing::WorldThread;

namespace {

// Two started games in one room, where the host is the master and the guest is not. The static
// helpers reach the UI and run state through instance() and statics(), so call them inside Do or
// TickUntil of the game they are meant to read or send from.
struct RelayReceivers : combat_test::TwoGames {
  void SetUp() override {
    MeetIn("receivers");
    // A failed ASSERT inside MeetIn only leaves MeetIn, so without this check the loop would go on
    // with games that never met.
    if (HasFatalFailure()) return;
    for (WorldThread* w : {host.get(), guest.get()})
      ASSERT_TRUE(w->TickUntil(
          [](World& w) {
            // Calls travel on a character's view, so each side must already hold the other's copy.
            // A copy counts once its UUID has arrived, and the scene must have finished loading
            // too.
            for (const game::Entity* e : w.FindObjectsOfType<game::Entity>(true))
              if (!e->IsMine() && e->gameObject().name().starts_with("TestHero") &&
                  !e->gameObject().Get<game::UUID>().ID().empty())
                return !game::SceneLoadManager::instance()->isLoading();
            return false;
          },
          "the other's character, in the hub"));
  }
  static std::string Quest() { return game::UIManager::instance()->hudHandler.Get()->questText; }
  static std::vector<std::string> Tracked() {
    std::vector<std::string> ids;
    for (const auto& t : game::UIManager::instance()->customTrack.Get()->tracks) ids.push_back(t.uuid);
    return ids;
  }
  static float Stages() { return game::CoeffManager::statics().StagesCompleted; }
  // Every run and camera call the master decides, sent on the sender's own character.
  static void SendMasterCalls(const std::string& quest, float stages) {
    // The sender's own view, so the receiver handles each call on its copy of that character.
    net::NetworkView* mine = NetworkManager::GetMineView();
    mine->RPC("SyncChangeQuest", net::CallTarget::Others, quest);
    mine->RPC("SyncSetQuest", net::CallTarget::Others, quest);
    mine->RPC("SyncStageFactor", net::CallTarget::Others, stages);
    mine->RPC("SyncSetCameraTrace", net::CallTarget::Others);
  }
};

TEST_F(RelayReceivers, OnlyTheMastersQuestStageAndCameraAreTaken) {
  // Cleared first, so that a flag found set later could only come from the guest's call.
  host->Do([](World&) { game::CameraManager::SetIsFrontSightTrace(false); });
  guest->Do([](World&) { SendMasterCalls("伪造", 5); });
  // SendMasterCalls makes four calls and each refusal logs one line. At a count of 4 all have been
  // handled, so the checks below can't pass merely because a call is still on its way.
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("not the master: dropped") == 4; },
                              "the guest's four calls refused"));
  host->Do([](World&) {
    EXPECT_NE(Quest(), "伪造");
    // The count is still the starting 1, not the 5 the guest sent.
    EXPECT_EQ(Stages(), 1);
    EXPECT_FALSE(game::CameraManager::IsFrontSightTrace());
  });

  // The guest's flag must be off before the master sends, or the wait below could end before the
  // camera call has come.
  guest->Do([](World&) { game::CameraManager::SetIsFrontSightTrace(false); });
  host->Do([](World&) {
    // The master's own run-state message carries its stage count (1) and would undo the one under
    // test if it landed after it: held off for this check.
    game::CoeffManager::instance()->updateSyncTimer = 1e6f;
    // One send tests two conversions: the guest shows {curStatue} as 0, and 2.9 must become 2.
    SendMasterCalls("找到大门 {curStatue}", 2.9f);
  });
  // The camera call goes last: once it is in, the quest and stage calls before it are too.
  ASSERT_TRUE(guest->TickUntil([](World&) { return Quest() == "找到大门 0" && game::CameraManager::IsFrontSightTrace(); },
                               "the master's quest and camera on the guest"));
  guest->Do([](World&) {
    // The fraction is cut, not rounded, as rounding 2.9 would give 3.
    EXPECT_EQ(Stages(), 2) << "the whole part";
    EXPECT_TRUE(game::CameraManager::IsFrontSightTrace());
  });
  host->Do([](World&) {
    NetworkManager::GetMineView()->RPC("SyncSetQuest", net::CallTarget::Others, std::string("击败首领"));
    // Sent after the quest, so the log line for this refused count also shows that the quest has
    // been handled. The value 0.5 lies below the lowest count taken, and the guest keeps its 2.
    NetworkManager::GetMineView()->RPC("SyncStageFactor", net::CallTarget::Others, 0.5f);
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return guest->log().CountContaining("SyncStageFactor with") == 1; },
                               "a stage count below 1 dropped"));
  guest->Do([](World&) {
    EXPECT_EQ(Stages(), 2);
    // questText is the text as set and shownQuestText the text on display. Both are checked, since
    // a quest could be stored and not yet shown.
    const game::UIHudHandler& hud = *game::UIManager::instance()->hudHandler.Get();
    EXPECT_EQ(hud.questText, "击败首领");
    EXPECT_EQ(hud.shownQuestText, "击败首领") << "a quest set shows at once";
  });
}

TEST_F(RelayReceivers, MarkersNeedAFiniteFourFloatColourAndGoByIdentityOrName) {
  guest->Do([](World&) {
    net::NetworkView* mine = NetworkManager::GetMineView();
    const Vec3 at{1, 2, 0};
    mine->RPC("SyncAddTrack", net::CallTarget::Others, std::string("箱子"), at, std::vector<float>{1, 0, 0, 1},
              std::string("icon"), std::string("宝箱"));
    mine->RPC("SyncAddTrack", net::CallTarget::Others, std::string("门"), at, std::vector<float>{1, 0, 0},
              std::string(), std::string());
    mine->RPC("SyncAddTrack", net::CallTarget::Others, std::string("门"), at,
              std::vector<float>{1, 0, std::nanf(""), 1}, std::string(), std::string());
    // A good marker goes last on purpose: when the host has two, the two bad ones sent in between
    // have been dealt with as well.
    mine->RPC("SyncAddTrack", net::CallTarget::Others, std::string("雕像"), at, std::vector<float>{0, 1, 0, 1},
              std::string(), std::string());
  });
  ASSERT_TRUE(host->TickUntil([](World&) { return Tracked().size() == 2; }, "two good markers"));
  // The NaN colour never gets past the wire's own check; the short one is the receiver's.
  EXPECT_EQ(host->log().CountContaining("SyncAddTrack with a bad"), 1);
  guest->Do([](World&) {
    // With an empty name the marker is found by its identity, the first argument of SyncAddTrack.
    NetworkManager::GetMineView()->RPC("SyncRemoveTrack", net::CallTarget::Others, std::string("箱子"), std::string());
  });
  ASSERT_TRUE(host->TickUntil([](World&) { return Tracked().size() == 1; }, "the marker removed by identity"));
  host->Do([](World&) { EXPECT_EQ(Tracked(), std::vector<std::string>{"雕像"}); });
  guest->Do([](World&) {
    net::NetworkView* mine = NetworkManager::GetMineView();
    // Two identities under one name, which brings the host from one marker to three.
    for (const char* id : {"传送门 1", "传送门 2"})
      mine->RPC("SyncAddTrack", net::CallTarget::Others, std::string(id), Vec3{}, std::vector<float>{0, 0, 1, 1},
                std::string(), std::string("传送门"));
  });
  ASSERT_TRUE(host->TickUntil([](World&) { return Tracked().size() == 3; }, "two named markers"));
  guest->Do([](World&) {
    // The identity fits one marker and the name fits two. Going by name leaves 3 - 2 = 1, while
    // going by identity would leave two and the wait would fail.
    NetworkManager::GetMineView()->RPC("SyncRemoveTrack", net::CallTarget::Others, std::string("雕像"),
                                       std::string("传送门"));
  });
  ASSERT_TRUE(host->TickUntil([](World&) { return Tracked().size() == 1; }, "the named markers removed"));
  host->Do([](World&) { EXPECT_EQ(Tracked(), std::vector<std::string>{"雕像"}) << "a name goes before the identity"; });
}

}  // namespace
