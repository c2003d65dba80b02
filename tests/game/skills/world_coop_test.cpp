// Enemies that a guest's skills ask for come from the master, over the real room server.
#include <gtest/gtest.h>

#include "engine/net/network_view.h"
#include "game/combat/entity.h"
#include "game/core/camera_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/combat/buff_handler.h"
#include "game/run/boss_door_handler.h"
#include "game/run/coeff_manager.h"
#include "game/run/gate_support.h"
#include "game/run/teleporter_handler.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/core/uuid.h"
#include "game/skills/skill_manager.h"
#include "tests/game/combat/two_games.h"
#include "tests/game/skills/skill_test_support.h"

using engine::GameObject;
using engine::World;
using game::NetworkManager;

namespace {

// A skill of 0.3 s whose single clip asks for one enemy of the stage's kind 0.
const std::string kSpawn = R"({"id": "刷怪", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "SpawnEntity", "start": 0, "duration": 0.05, "index": 0}])", 0.3) + "}";
// The same shape with a clip that asks for a whole wave, at half the ratio.
const std::string kWave = R"({"id": "刷波", "timeLine": )" + skill_test::SkillTimeline(R"([
    {"kind": "StartInstantaneousEnemyDirector", "start": 0, "duration": 0.05, "ratio": 0.5}])", 0.3) + "}";

// Two games in one room, each with its own world. `Do` and `TickUntil` run their function against
// the game they are called on, so the same static managers answer for the host in one block and
// for the guest in the next.
struct WorldCoop : combat_test::TwoGames {
  std::unique_ptr<game_testing::LogLines> hostLog, guestLog;

  void SetUp() override {
    MeetIn("world");
    for (auto* w : {host.get(), guest.get()})
      ASSERT_TRUE(w->TickUntil([](World&) {
        // A game counts as ready when it has its own character, sees the other one with an
        // identity, and has finished loading. `GetPlayers()` holds only the other player here, so
        // on the guest its first entry is the master's character.
        return NetworkManager::GetMinePlayer() && NetworkManager::GetPlayers().size() == 1 &&
               !NetworkManager::GetPlayers()[0]->Get<game::UUID>().ID().empty() &&
               !game::SceneLoadManager::instance()->isLoading();
      }, "both characters, in the hub"));
    // Listening starts after the meeting, so lines logged while joining do not enter the counts.
    host->Do([this](World& w) { hostLog = std::make_unique<game_testing::LogLines>(w); });
    guest->Do([this](World& w) { guestLog = std::make_unique<game_testing::LogLines>(w); });
  }

  // The games go before the log their host writes to.
  void TearDown() override {
    host.reset();
    guest.reset();
  }

  // Registers the skill in the given world and casts it as a hit of that game's own character. It
  // has to run inside `Do`, because `GetMinePlayer()` depends on which game is current.
  static void Fire(World& world, const std::string& json) {
    auto skill = skill_test::AddSkill(world, nlohmann::ordered_json::parse(json));
    game::DamageInfo hit(NetworkManager::GetMinePlayer()->handle(), {});
    skill->Apply({}, nullptr, &hit);
  }
  // The stage's enemies here, and how many of them this client owns.
  static std::pair<int, int> Walkers(World& world) {
    // Counts by name prefix, so a suffix on a spawned copy's name does not matter. The second
    // number splits the same enemies by ownership: the pair is (1, 1) on the master and (1, 0) on
    // the guest after one spawn.
    int all = 0, mine = 0;
    for (auto* e : world.FindObjectsOfType<game::Entity>())
      if (e->gameObject().name().starts_with("TestWalker")) {
        ++all;
        if (e->gameObject().Get<engine::net::NetworkView>().isMine()) ++mine;
      }
    return {all, mine};
  }
};

TEST_F(WorldCoop, AGuestsSpawnComesFromTheMasterAndForgedOrBadRequestsAreDropped) {
  guest->Do([](World& w) { Fire(w, kSpawn); });
  // Both sides are awaited before ownership is checked, since the copy reaches the guest some time
  // after the master has spawned.
  ASSERT_TRUE(host->TickUntil([](World& w) { return Walkers(w).first == 1; }, "the master's enemy"));
  ASSERT_TRUE(guest->TickUntil([](World& w) { return Walkers(w).first == 1; }, "the guest's copy"));
  host->Do([](World& w) { EXPECT_EQ(Walkers(w).second, 1) << "the master owns it"; });
  guest->Do([](World& w) { EXPECT_EQ(Walkers(w).second, 0) << "the guest spawned none of its own"; });

  // Three requests that must spawn nothing. The first is refused for its sender and the other two
  // for their values, which is why exactly two lines say that nothing was spawned.
  guest->Do([](World&) {
    // On the master's character, which the guest does not control, and out of the stage's kinds.
    NetworkManager::GetPlayers().at(0)->Get<engine::net::NetworkView>().RPC(
        "SyncRequestSpawnEntity", engine::net::CallTarget::Others, 0, 1);
    NetworkManager::GetMineView()->RPC("SyncRequestSpawnEntity", engine::net::CallTarget::Others, 3, 1);
    NetworkManager::GetMineView()->RPC("SyncRequestSpawnEntity", engine::net::CallTarget::Others, 0, 1000);
  });
  ASSERT_TRUE(host->TickUntil([this](World&) { return hostLog->CountContaining("nothing spawned") == 2; }, "two refusals"));
  // Keeps the host running so that an enemy spawned late would still show in the count below.
  host->TickFor(100);
  host->Do([this](World& w) {
    EXPECT_EQ(hostLog->CountContaining("SyncRequestSpawnEntity from actor"), 1) << "the forged one";
    EXPECT_EQ(Walkers(w).first, 1);
  });
}

// The guest casts, but the line about the credits is awaited in the host's log and both enemies
// must belong to the host, which shows that the purchase was made there.
TEST_F(WorldCoop, AGuestsWaveIsBoughtByTheMaster) {
  guest->Do([](World& w) { Fire(w, kWave); });
  ASSERT_TRUE(host->TickUntil([this](World&) { return hostLog->Count("怪物积分: 12") == 1; }, "the master's wave"));
  ASSERT_TRUE(host->TickUntil([](World& w) { return Walkers(w).second == 2; }, "two enemies of the master"));
  guest->Do([](World& w) { EXPECT_EQ(Walkers(w).second, 0); });
}

TEST_F(WorldCoop, TheArrivalWaitsForEveryClientsLevelAndCountsEachOnce) {
  // The arrival needs a report from every player, so the host must know of both before it starts
  // counting.
  ASSERT_TRUE(host->TickUntil([](World&) { return game::CoeffManager::PlayerCount() == 2; }, "two players"));
  host->Do([](World&) {
    // Opens a new count, then reports the host's level twice. The repeat is logged and must leave
    // the count at 1.
    game::RandomRoomManager::BeginLevelBuild();
    game::RandomRoomManager::RandomRoomLoadComplete();
    game::RandomRoomManager::RandomRoomLoadComplete();
  });
  ASSERT_TRUE(host->TickUntil([this](World&) { return hostLog->CountContaining("counted once") == 1; }, "the repeat"));
  // Gives the director ample time to start wrongly before the check that it has not.
  host->TickFor(600);
  host->Do([](World&) {
    EXPECT_EQ(game::RandomRoomManager::statics().indexLoadComplete, 1);
    EXPECT_FALSE(game::SceneDirectorManager::instance()->isEnemyDirector) << "the guest has not reported";
  });
  guest->Do([](World&) {
    // Switched off first so that its coming back on, awaited below, can only be the arrival
    // reaching the guest.
    game::CameraManager::SetIsFrontSightTrace(false);
    game::RandomRoomManager::RandomRoomLoadComplete();
  });
  // The guest's report is the second of two, and with it the host starts the director.
  ASSERT_TRUE(host->TickUntil([](World&) { return game::SceneDirectorManager::instance()->isEnemyDirector; }, "the director"));
  host->Do([](World&) { EXPECT_EQ(game::SceneDirectorManager::EnemyCredits(), 25) << "the stage's credits for two"; });
  ASSERT_TRUE(guest->TickUntil([](World&) { return game::CameraManager::IsFrontSightTrace(); }, "the guest's camera"));
  guest->Do([](World&) {
    EXPECT_FALSE(game::SceneDirectorManager::instance()->isEnemyDirector) << "only the master runs the director";
  });
}

// The same call is sent in both directions. From the guest it is refused and logged by the host;
// from the master it makes the guest build its level once.
TEST_F(WorldCoop, OnlyTheMastersFinishedLevelStartsTheGuestsBuild) {
  const std::string line = "接收到房主地图加载完毕, 开始加载自身地图...";
  guest->Do([](World&) { NetworkManager::GetMineView()->RPC("SyncRandomRoomGenRoom", engine::net::CallTarget::Others); });
  ASSERT_TRUE(host->TickUntil([this](World&) { return hostLog->CountContaining("SyncRandomRoomGenRoom from actor") == 1; },
                              "the guest's refused"));
  host->Do([](World&) { NetworkManager::GetMineView()->RPC("SyncRandomRoomGenRoom", engine::net::CallTarget::Others); });
  ASSERT_TRUE(guest->TickUntil([&](World&) { return guestLog->Count(line) == 1; }, "the guest builds"));
  // The host neither obeyed the guest's call nor ran its own, which went to the others only.
  host->Do([&](World&) { EXPECT_EQ(hostLog->Count(line), 0); });
}

// The host's gates, as the level puts them; the guest's player uses each twice.
TEST_F(WorldCoop, GatesTheGuestUsesActOnceOnTheirOwner) {
  std::string door, teleporter, statue;
  host->Do([&](World&) {
    // The host creates the gates and so owns them. Their identities are kept as text, because the
    // guest has to find its own copies by the same identity.
    for (auto [path, id] : {std::pair{"Room/Interactables/TestBossDoor", &door}, {"Room/Interactables/TestTeleporter", &teleporter},
                            {"Room/Interactables/TestStatue", &statue}})
      *id = NetworkManager::GetNetworkObject(path)->Get<game::UUID>().ID();
  });
  // Lets the copies arrive at the guest before it looks for them.
  guest->TickFor(200);
  // The guest's copy of the gate (parked copies included), used as its player would.
  const auto useTwice = [&](const std::string& id, const char* call) {
    guest->Do([&](World& w) {
      GameObject* copy = nullptr;
      for (auto* u : w.FindObjectsOfType<game::UUID>(true))
        if (u->ID() == id) copy = &u->gameObject();
      // A failed assertion leaves only this lambda, so the copy is not used when null, but the
      // rest of the test still runs.
      ASSERT_NE(copy, nullptr) << id;
      for (int i = 0; i < 2; ++i) game::SendGateCall(call, *copy);
    });
  };
  // Calls arrive in order: once the last one's effect shows, the host has heard them all.
  const auto settle = [&](const std::string& line) {
    // Waits for the first such line, then runs both games a little longer so that a second,
    // unwanted one would be counted too.
    ASSERT_TRUE(host->TickUntil([&](World&) { return hostLog->Count(line) >= 1; }, line.c_str()));
    host->TickFor(60);
    guest->TickFor(60);
  };
  // Pairs the counts as host first, guest second; (1, 0) means that the owner acted once and the
  // guest did not act itself.
  const auto both = [&](const std::string& line) { return std::pair{hostLog->Count(line), guestLog->Count(line)}; };

  // The teleporter is used before the statue on purpose: once the statue's line shows, the
  // teleporter calls have been heard as well, and a count of 0 means refused, not late.
  useTwice(teleporter, "SyncOpenTeleporter");
  useTwice(statue, "SyncOpenStatue");
  settle("激活雕像");
  EXPECT_EQ(both("传送启动"), std::pair(0, 0)) << "the boss lives";
  EXPECT_EQ(both("激活雕像"), std::pair(1, 0));
  // The second use must not add a second buff.
  host->Do([&](World&) { EXPECT_EQ(game::FindByIdentity(statue)->Get<game::BuffHandler>().buffList.size(), 1u); });

  useTwice(door, "SyncOpenBossDoor");
  settle("大门启动");
  EXPECT_EQ(both("大门启动"), std::pair(1, 0));
  host->Do([](World&) {
    EXPECT_TRUE(game::CoeffManager::instance()->isDoorOpen);
    // Sets by hand the condition that held the teleporter back above, so that the next use goes
    // through.
    game::CoeffManager::instance()->isBossKill = true;
  });
  EXPECT_TRUE(guest->TickUntil([](World&) { return game::CoeffManager::instance()->isDoorOpen; },
                               "the open door in the guest's run state"));

  // The same two calls as before now start the teleporter, once. Using it completes the stage and
  // clears the boss and door flags, and the cleared door flag must reach the guest too.
  useTwice(teleporter, "SyncOpenTeleporter");
  settle("传送启动");
  EXPECT_EQ(both("传送启动"), std::pair(1, 0));
  host->Do([](World&) {
    EXPECT_EQ(game::CoeffManager::statics().StagesCompleted, 2);
    EXPECT_FALSE(game::CoeffManager::instance()->isBossKill);
  });
  EXPECT_TRUE(guest->TickUntil([](World&) { return !game::CoeffManager::instance()->isDoorOpen; },
                               "the cleared run state on the guest"));
  // The owner logs the gate it found, the other client that it found none active.
  EXPECT_EQ(hostLog->CountContaining("TestBossDoor(Clone)"), 2);
  // A lower bound, as calls for the other gates may log the same word on the guest.
  EXPECT_GE(guestLog->Count("None"), 2);

  // A call on a character the sender does not control.
  guest->Do([&](World&) {
    // Sent to all on the master's character. The host must log the sender as refused, whatever the
    // statue's own state.
    NetworkManager::GetPlayers().at(0)->Get<engine::net::NetworkView>().RPC("SyncOpenStatue", engine::net::CallTarget::All,
                                                                           statue);
  });
  ASSERT_TRUE(host->TickUntil([this](World&) { return hostLog->CountContaining("SyncOpenStatue from actor") == 1; },
                              "the forged call"));
}

}  // namespace
