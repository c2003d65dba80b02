// Run clips and the score screen between two started games over the real room server: each
// profile is paid, the master draws every drop, and the master's sheet reaches the guest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/network_view.h"
#include "game/core/archive_manager.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/run/pick_item_hander.h"
#include "game/skills/skill_manager.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/ui_manager.h"
#include "tests/game/combat/two_games.h"
#include "tests/game/skills/skill_test_support.h"

using engine::World;
using game::NetworkManager;

namespace {

// Runs two started games, host and guest, in one room and follows what an action on one side does
// on both. SetUp waits until both stand in the hub, then registers the two skills and opens a
// profile in each. A test acts on one side with Do, then TickUntil waits on the side concerned for
// the result or for a logged refusal. Game state is read in lambdas handed to the game it belongs
// to, since both have their own instances of the managers.
const std::string kPoint = R"({"id": "拾取碎片", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "AddDataPoint", "start": 0, "duration": 0.05, "value": 4}])", 0.3) + "}";
const std::string kDrop = R"({"id": "掉落", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "CreateItem", "start": 0, "duration": 0.05, "itemRarity": "Miracle", "offset": [0, 1]}])", 0.3) + "}";

struct RunClipsCoop : combat_test::TwoGames {
  void SetUp() override {
    MeetIn("run clips");
    // A fatal gtest failure ends just the function it happens in, so SetUp has to stop by itself
    // before it uses host and guest.
    if (HasFatalFailure()) return;
    for (game_testing::WorldThread* w : {host.get(), guest.get()}) {
      ASSERT_TRUE(w->TickUntil(
          [](World&) {
            return NetworkManager::GetMinePlayer() && NetworkManager::GetPlayers().size() == 1 &&
                   !game::SceneLoadManager::instance()->isLoading();
          },
          "both characters, in the hub"));
      w->Do([](World& world) {
        for (const std::string* s : {&kPoint, &kDrop}) skill_test::AddSkill(world, nlohmann::ordered_json::parse(*s));
        game::ArchiveManager& archive = *game::ArchiveManager::instance();
        // An ASSERT in here leaves the lambda and not SetUp, so it keeps a missing profile from
        // being loaded but does not end the loop around it.
        ASSERT_TRUE(archive.CreateArchiveData("player"));
        ASSERT_EQ(archive.LoadArchiveData(), game::ArchiveLoad::Loaded);
      });
    }
  }
  static void Fire(const std::string& id) {
    // Names this side's own character as the one who casts, so the same helper serves host and
    // guest.
    game::DamageInfo hit(NetworkManager::GetMinePlayer()->handle(), {});
    game::SkillManager::GetSkillModelData(id)->Apply({}, nullptr, &hit);
  }
  static int Points() { return game::ArchiveManager::instance()->GetArchiveData()->point; }
  static std::vector<game::PickItemHander*> Pickups(World& w) { return w.FindObjectsOfType<game::PickItemHander>(); }
};

TEST_F(RunClipsCoop, ThePointClipPaysEachPlayersOwnProfile) {
  host->Do([](World&) { Fire("拾取碎片"); });
  ASSERT_TRUE(host->TickUntil([](World&) { return Points() == 4; }, "the host's profile"));
  ASSERT_TRUE(guest->TickUntil([](World&) { return Points() == 4; }, "the guest's profile"));
  // A second payment would arrive late, so the guest runs on for 100 more before the 4 is read
  // again.
  guest->TickFor(100);
  guest->Do([](World&) { EXPECT_EQ(Points(), 4) << "paid once"; });
}

TEST_F(RunClipsCoop, AGuestsDropIsDrawnAndMadeByTheMasterAndForgeriesAreDropped) {
  // The guest casts, but the host's pickup is awaited first: the master makes it, and the guest
  // then gets a copy that it does not own.
  guest->Do([](World&) { Fire("掉落"); });
  ASSERT_TRUE(host->TickUntil([](World& w) { return Pickups(w).size() == 1; }, "the master's pickup"));
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Pickups(w).size() == 1; }, "the pickup shown on the guest"));
  guest->Do([](World& w) {
    const game::PickItemHander* copy = Pickups(w).front();
    EXPECT_EQ(copy->itemID, std::vector<std::string>{"复苏的岚缇湖神秘石"});
    EXPECT_FALSE(NetworkManager::IsOwnedHere(copy->gameObject()));
  });

  // Two calls that the host has to refuse: a creation request with 9 as its first argument, and
  // new ids for a pickup that belongs to the master.
  guest->Do([](World& w) {
    NetworkManager::GetMineView()->RPC("SyncRequestCreateItem", engine::net::CallTarget::Others, std::int32_t{9},
                                       std::vector<engine::Vec3>{{0, 0, 0}});
    Pickups(w).front()->gameObject().Get<engine::net::NetworkView>().RPC(
        "SyncInitializeItem", engine::net::CallTarget::Others, std::vector<std::string>{"伪造"});
  });
  ASSERT_TRUE(host->TickUntil(
      [&](World&) {
        // The log lines prove that both calls arrived. Checking the pickup alone could pass before
        // they came in.
        return host->log().CountContaining("SyncRequestCreateItem from actor") == 1 &&
               host->log().CountContaining("SyncInitializeItem from actor") == 1;
      },
      "the bad request and the forged ids dropped"));
  host->Do([](World& w) {
    EXPECT_EQ(Pickups(w).size(), 1u);
    EXPECT_EQ(Pickups(w).front()->itemID, std::vector<std::string>{"复苏的岚缇湖神秘石"});
  });
}

TEST_F(RunClipsCoop, TheMastersScoreSheetReachesTheGuestAndNoOneElses) {
  host->Do([](World&) {
    // The row is set on the host alone, so the 12 that the guest reads later must have come over
    // with the sheet when the finish menu opened.
    game::ArchiveManager::instance()->SetGameStats("击败怪物", "12", false);
    game::UIManager::GetFinishMenu()->PlayOpenFinshAnimation();
  });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return guest->log().CountContaining("接收主机死亡信息数据") == 1; },
                               "the master's sheet"));
  guest->Do([](World&) {
    EXPECT_EQ(game::ArchiveManager::instance()->GetGameStats().Find("击败怪物")->value, "12");
    const game::FinishMenuHandler* finish = game::UIManager::GetFinishMenu();
    EXPECT_FALSE(finish->lobbyButtonActive);
    EXPECT_NE(std::find(finish->rows.begin(), finish->rows.end(), "击败怪物 12"), finish->rows.end());
  });

  // Two sheets to refuse for different reasons: the guest's names a known row but does not come
  // from the master, and the host's comes from the master but names a row that does not exist.
  guest->Do([](World&) {
    engine::net::ValueMap forged{{"击败怪物", engine::net::Value("999")}};
    NetworkManager::GetMineView()->RPC("SyncUpdateDeathInfo", engine::net::CallTarget::Others, forged);
  });
  host->Do([](World&) {
    engine::net::ValueMap odd{{"不存在的行", engine::net::Value("1")}};
    NetworkManager::GetMineView()->RPC("SyncUpdateDeathInfo", engine::net::CallTarget::Others, odd);
  });
  ASSERT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("SyncUpdateDeathInfo from actor") == 1; },
                              "the guest's sheet refused"));
  ASSERT_TRUE(guest->TickUntil([&](World&) { return guest->log().CountContaining("SyncUpdateDeathInfo with an unknown") == 1; },
                               "an unknown row refused"));
  // Still the 12 set at the start and not the 999 that the guest sent.
  host->Do([](World&) { EXPECT_EQ(game::ArchiveManager::instance()->GetGameStats().Find("击败怪物")->value, "12"); });
}

}  // namespace
