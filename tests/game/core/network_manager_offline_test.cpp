/*
 * Drives NetworkManager through its offline mode, where the client sits in a room named "Offline"
 * and no server is involved. A test starts a change, ticks the world so that routines and scene
 * operations can run, and then reads the result from the log, the prompts, the client's room and
 * the objects in the world. One tick is enough where a test needs just the character; tests that
 * depend on the hub scene wait for its arrival line in the log. The counted log lines are matched
 * by their text, so rewording one breaks the tests.
 */
#include <gtest/gtest.h>

#include "engine/net/network_view.h"
#include "game/core/uuid.h"
#include "game/ui/transition_menu_handler.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using namespace game;
using game_testing::Prompts;

namespace {

struct OfflineTest : game_testing::CoreWorldTest {
  // Ticks until one more arrival has run; a change takes a frame for each scene operation.
  void TickUntilArrival() {
    // Counts from the current total, so the helper also works for a second arrival, as in the
    // return to the hub. Call it after starting the change and before any other tick, or the
    // arrival may already be counted.
    const int before = log->CountContaining("到达场景: ");
    for (int i = 0; i < 20 && log->CountContaining("到达场景: ") == before; ++i) world->Tick();
    // A failed ASSERT leaves this helper but not the test that called it, so the test's later
    // checks still run.
    ASSERT_EQ(log->CountContaining("到达场景: "), before + 1);
  }
  std::vector<GameObject*> Characters() const {
    std::vector<GameObject*> out;
    // The tag alone is too broad, so the movement component picks out characters. An object marked
    // for destruction can still be found, and counting it would show two characters during a
    // respawn.
    for (GameObject* o : world->FindGameObjectsWithTag("Entity"))
      if (o->TryGet<game_testing::TestPlayerMove>() && !o->isDestroyPending()) out.push_back(o);
    return out;
  }
};

TEST_F(OfflineTest, OfflineRoadLeadsIntoTheHubWithOneCharacter) {
  NetworkManager::StartOfflineMode();
  TickUntilArrival();
  auto& client = NetworkServiceOf(*world).client();
  EXPECT_TRUE(client.InRoom());
  EXPECT_EQ(client.room().name, "Offline");
  EXPECT_TRUE(NetworkManager::IsMasterClient());
  EXPECT_EQ(NetworkManager::GetNetworkStatus(), NetworkStatus::Offline);
  ASSERT_NE(SceneLoadManager::GetCurrentScene(), nullptr);
  EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "WrenfieldScene");
  // Joining makes the character and the hub's arrival makes it again: one remains.
  EXPECT_EQ(log->Count("重新生成角色"), 2);
  ASSERT_EQ(Characters().size(), 1u);
  EXPECT_EQ(NetworkManager::GetMinePlayer(), Characters().front());
  EXPECT_EQ(NetworkManager::GetMinePlayer()->parent()->name(), "@Mine Player");
  EXPECT_EQ(log->Count("连接成功"), 1);
  EXPECT_EQ(log->Count("True"), 1);
  EXPECT_EQ(log->Count("进入房间"), 1);
  EXPECT_TRUE(Prompts().empty()) << "no join prompt on the offline road";
}

TEST_F(OfflineTest, TheOfflineRoomRefusesLobbyRoomsAndLeaving) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  NetworkManager::JoinLobby();
  NetworkManager::JoinRoom("room", "", false);
  NetworkManager::JoinRoom("room", "", true);
  // LeaveRoom is a routine, so it has to be started on a component instead of simply being called.
  world->Find("Managers")->Get<NetworkManager>().StartRoutine(NetworkManager::LeaveRoom());
  // Prompts are compared in call order. Joining and creating a room are refused with the same
  // text, hence the repeated entry.
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"当前状态无法加入大厅!", "当前状态无法加入房间!", "当前状态无法加入房间!",
                                                 "你未处于房间中, 无法退出房间!"}));
  EXPECT_EQ(NetworkServiceOf(*world).client().room().name, "Offline");
}

TEST_F(OfflineTest, ConnectToOfflineClearsTheCharacterAndReturnsToTheOfflineRoom) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  // A handle is kept instead of a pointer because the object is destroyed below, and the test has
  // to ask about it afterwards.
  const Handle<GameObject> first = NetworkManager::GetMinePlayer()->handle();
  NetworkManager::ConnectToOffline();
  world->Tick(2);
  EXPECT_EQ(log->Count("断开连接"), 1);
  EXPECT_EQ(log->Count("离线模式重新进入服务器"), 1);
  EXPECT_TRUE(first.IsNull()) << "the old character went with the room and its handle reads null";
  ASSERT_NE(NetworkManager::GetMinePlayer(), nullptr);
  EXPECT_EQ(Characters().size(), 1u);
  EXPECT_EQ(NetworkServiceOf(*world).client().room().name, "Offline");
}

TEST_F(OfflineTest, MineHandleReadsNullOnceTheRoomIsCleanedUp) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  ASSERT_NE(NetworkManager::GetMinePlayer(), nullptr);
  // Switching offline mode off leaves the room "Offline": its objects go, the character too.
  NetworkServiceOf(*world).client().SetOfflineMode(false);
  // Checked before any tick, so the character must be gone as soon as the room is left; the check
  // after the tick shows that none is made in its place.
  EXPECT_EQ(NetworkManager::GetMinePlayer(), nullptr);
  world->Tick();
  EXPECT_EQ(NetworkManager::GetMinePlayer(), nullptr);
  EXPECT_EQ(NetworkManager::GetNetworkStatus(), NetworkStatus::Offline);
}

TEST_F(OfflineTest, GetPlayersGivesAFreshListOfTheOtherCharacters) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  world->Instantiate("Character/Tessaly");
  world->Instantiate("Character/Tessaly");
  // The bullet must not be counted: two extra characters give a list of two, without the local
  // one.
  world->Instantiate("Entity/Bullet/Ball");
  auto players = NetworkManager::GetPlayers();
  ASSERT_EQ(players.size(), 2u);
  for (GameObject* p : players) {
    EXPECT_NE(p, NetworkManager::GetMinePlayer());
    // A caller that asks again while iterating keeps its own list.
    auto again = NetworkManager::GetPlayers();
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(players.size(), 2u);
  }
}

TEST_F(OfflineTest, DevelopmentSpawnersPlaceAPooledEnemyAtTheCharacterAtTheEnemyLevel) {
  NetworkManager::StartOfflineMode();
  world->Tick();
  NetworkManager::GetMinePlayer()->SetPosition({5, 6, 0});
  // The fractional level is cut, not rounded: 3.7 must give enemies of level 3.
  CoeffManager::statics().EnemyLevel = 3.7f;
  auto& manager = world->Find("Managers")->Get<NetworkManager>();
  manager.CreateBoss();
  manager.CreateEntity("Entity_BOSS1");
  // An unknown name logs the template path it looked for and spawns nothing, so the count below
  // stays at two, one from each call above.
  manager.CreateEntity("Nobody");
  auto bosses = world->FindObjectsOfType<game_testing::TestEntity>();
  std::vector<game_testing::TestEntity*> spawned;
  for (auto* e : bosses)
    if (e->gameObject().name() == "Entity_BOSS1(Clone)") spawned.push_back(e);
  ASSERT_EQ(spawned.size(), 2u);
  for (auto* e : spawned) {
    EXPECT_EQ(e->level, 3);
    EXPECT_EQ(e->initialized, 1);
    EXPECT_EQ(e->gameObject().Position(), (Vec3{5, 6, 0}));
  }
  EXPECT_EQ(log->CountContaining("no template Entity/Enemy/Nobody"), 1);
}

TEST_F(OfflineTest, TheRoomCacheMergesChangesAndTakesAFullListAsTheWholeTruth) {
  // The callback is invoked directly, so no server is needed. Its second argument says whether the
  // list is complete or holds changes.
  auto& update = NetworkServiceOf(*world).callbacks().onRoomListUpdate;
  auto entry = [](const char* name, std::uint8_t players, bool removed = false) {
    net::RoomListEntry e;
    e.name = name;
    e.playerCount = players;
    e.maxPlayers = 2;
    e.removed = removed;
    return e;
  };
  auto names = [] {
    std::vector<std::string> out;
    for (const auto& [name, e] : *NetworkManager::GetRooms()) out.push_back(name + ":" + std::to_string(e.playerCount));
    return out;
  };
  update({entry("a", 1), entry("b", 1), entry("c", 2)}, false);
  // "a" is replaced, "b" goes because it is empty, "c" goes because it is marked removed despite
  // its two players, and "d" is new.
  update({entry("a", 2), entry("b", 0), entry("c", 2, true), entry("d", 1)}, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"a:2", "d:1"})) << "no players or removed: gone; others replaced";
  update({entry("e", 1)}, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"e:1"})) << "a full list drops the rooms it does not name";
  EXPECT_EQ(log->Count("刷新房间列表"), 3);
}

TEST_F(OfflineTest, BackLobbyResetsTheRunAndReturnsToTheHub) {
  NetworkManager::StartOfflineMode();
  TickUntilArrival();
  // Puts the room and the run counters into a mid-run state, so that each reset below is a visible
  // change.
  NetworkManager::UpdateRoomProperties("GameStatus", net::Value("Game"));
  CoeffManager::statics().isStart = true;
  CoeffManager::statics().TimeInSeconds = 42;
  CoeffManager::statics().StagesCompleted = 3;
  world->Find("Managers")->Get<NetworkManager>().StartRoutine(NetworkManager::BackLobby());
  TickUntilArrival();
  auto& props = NetworkServiceOf(*world).client().room().properties;
  EXPECT_EQ(props.at("GameStatus"), net::Value("Lobby"));
  EXPECT_EQ(props.at("GameMode"), net::Value("大厅"));
  EXPECT_FALSE(CoeffManager::statics().isStart);
  EXPECT_EQ(CoeffManager::statics().TimeInSeconds, 0);
  // The stage counter starts again at 1, not 0.
  EXPECT_EQ(CoeffManager::statics().StagesCompleted, 1);
  EXPECT_EQ(UIManager::GetTransitionMenu()->arrowStarts, 1);
  // Two spawns come from going offline, on joining and on arriving in the hub, and the third from
  // the return.
  EXPECT_EQ(log->Count("重新生成角色"), 3);
}

}  // namespace
