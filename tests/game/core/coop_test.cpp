// Two client Worlds on two threads against the real room server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/app_info.h"
#include "engine/net/network_view.h"
#include "game/combat/effect_auto_destroy.h"
#include "game/combat/effect_manager.h"
#include "game/core/broadcast_sinks.h"
#include "game/core/uuid.h"
#include "game/ui/ui_damage_info.h"
#include "tests/game/combat/effect_world.h"
#include "tests/game/core/core_world.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using namespace game;
using game_testing::Prompts;
using game_testing::WorldThread;

namespace {

// Matches whole lines, so a prompt that merely contains the text doesn't count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Googletest builds a new fixture for each test, so each gets its own server and room names can't
// collide between tests. Members are destroyed in reverse order: both Worlds go first, then the
// server they talk to, then the asset folder they read. Keep the declarations in this order.
struct Coop : ::testing::Test {
  testing_support::TempAssets assets;
  roomservice::testing::ServerThread server;
  std::unique_ptr<WorldThread> host, guest;

  // The templates are written before the Worlds are built on the same asset root. The two profile
  // ids must differ, because the test of leaving looks for "guest" in a line of the host's log.
  void SetUp() override {
    game_testing::WriteCoreTemplates(assets);
    host = std::make_unique<WorldThread>(assets.root());
    guest = std::make_unique<WorldThread>(assets.root());
    host->Do([](World&) { NetworkManager::instance()->profileId = "host"; });
    guest->Do([](World&) { NetworkManager::instance()->profileId = "guest"; });
  }

  // From the title screen's offline road to the online lobby, as the book menu's toggle does.
  void GoOnline(WorldThread& w) {
    // The port is read on the test's thread and captured by value, so the code that runs on the
    // World's thread doesn't reach into the fixture.
    const std::uint16_t port = server.port();
    w.Do([port](World&) {
      // Host and port must be in the settings before ConnectToChina, which is the call that starts
      // the connection to the test server.
      NetworkManager::StartOfflineMode();
      auto* m = NetworkManager::instance();
      m->settings.chinaHost = "127.0.0.1";
      m->settings.port = port;
      NetworkManager::ConnectToChina();
    });
    w.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Lobby; }, "lobby");
  }
  // JoinRoom without the create flag does nothing for a name that the client's cache lacks. A
  // guest therefore has to wait for the room to be listed before it joins, or the test would wait
  // for an entry that was never requested.
  void WaitForRoomInCache(WorldThread& w, const std::string& name) {
    w.TickUntil([name](World&) { return NetworkManager::GetRooms()->count(name) == 1; }, "room in cache");
  }
  bool InRoom(WorldThread& w) {
    return w.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Room; }, "in room");
  }
  // Host creates `name`, guest joins it with `password`.
  void HostAndJoin(const std::string& name, const std::string& roomPassword, const std::string& typed) {
    // Both clients reach the lobby first. The host then creates the room and is confirmed inside
    // it, and only after that does the guest wait for the listing and join. The room's password
    // and the typed one are separate parameters, so a test can make them differ.
    GoOnline(*host);
    GoOnline(*guest);
    host->Do([&](World&) { NetworkManager::JoinRoom(name, roomPassword, true); });
    ASSERT_TRUE(InRoom(*host));
    WaitForRoomInCache(*guest, name);
    guest->Do([&](World&) { NetworkManager::JoinRoom(name, typed, false); });
    ASSERT_TRUE(InRoom(*guest));
  }
  // Reads the current World and dereferences its character, so it has to run inside Do or Get, and
  // only once the client has a character, which here means after joining a room.
  static std::string MineId() { return NetworkManager::GetMinePlayer()->Get<UUID>().ID(); }
  // Also bound to the current World: on the host's thread it gives the host's client, on the
  // guest's thread the guest's.
  static auto Client() -> net::NetworkClient& { return NetworkServiceOf(*World::Current()).client(); }
};

TEST_F(Coop, CreateAndJoinAnOpenRoomMeetsBothCharacters) {
  // The room has no password, yet the guest types one. Getting in shows that an open room ignores
  // the typed text.
  HostAndJoin("open", "", "typed anything");
  // The ids are copied out as plain strings, so that each can be compared later on the other
  // client's thread without touching the World it came from.
  const std::string guestId = guest->Get<std::string>([](World&) { return MineId(); });
  const std::string hostId = host->Get<std::string>([](World&) { return MineId(); });
  // Each sees the other's character, under the identity its owner made.
  EXPECT_TRUE(host->TickUntil(
      [&](World&) {
        // Two characters are in the room, but the list holds one: GetPlayers leaves out the
        // client's own character. Other tests rely on this when they wait for size 1 to know that
        // the other side has arrived.
        auto players = NetworkManager::GetPlayers();
        return players.size() == 1 && players[0]->Get<UUID>().ID() == guestId;
      },
      "guest's character on the host"));
  EXPECT_TRUE(guest->TickUntil(
      [&](World&) {
        auto players = NetworkManager::GetPlayers();
        return players.size() == 1 && players[0]->Get<UUID>().ID() == hostId;
      },
      "host's character on the guest"));
  guest->Do([](World& w) {
    EXPECT_TRUE(Contains(Prompts(), "你成功加入了这个房间!"));
    EXPECT_FALSE(NetworkManager::IsMasterClient());
    // Read from the guest's view of the room, so the version has travelled from the creating host
    // through the server.
    EXPECT_EQ(Client().room().properties.at("Version"), net::Value(std::string(kAppVersion)));
    EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "WrenfieldScene");
    (void)w;
  });
  host->Do([&](World&) {
    EXPECT_TRUE(NetworkManager::IsMasterClient());
    // The guest's character is the guest's to act on; the host's own view carries its calls.
    GameObject* guestCharacter = NetworkManager::GetPlayers().front();
    // The same question gets opposite answers for the two characters in one World: false for the
    // guest's copy, true for the host's own. A rule that called everything local on the master
    // would fail here.
    EXPECT_FALSE(NetworkManager::IsOwnedHere(*guestCharacter));
    EXPECT_TRUE(NetworkManager::IsOwnedHere(*NetworkManager::GetMinePlayer()));
    EXPECT_EQ(NetworkManager::GetMineView(), NetworkManager::GetMinePlayer()->TryGet<engine::net::NetworkView>());
  });
}

TEST_F(Coop, ALockedRoomAdmitsOnlyTheRightPasswordAndNeverListsIt) {
  GoOnline(*host);
  GoOnline(*guest);
  host->Do([](World&) { NetworkManager::JoinRoom("locked", "abcd1234", true); });
  ASSERT_TRUE(InRoom(*host));
  WaitForRoomInCache(*guest, "locked");
  guest->Do([](World&) {
    // The reference comes from at(), which throws for a missing key, so the wait for the cache
    // above has to come first.
    const auto& entry = NetworkManager::GetRooms()->at("locked");
    EXPECT_TRUE(entry.isLocked);
    // The lobby entry says that the room is locked but carries no password, so a client can ask
    // for one without having been told it.
    EXPECT_EQ(entry.properties.count("Password"), 0u);
    // One empty and one wrong password, sent back to back. Each yields its own prompt, which is
    // why the next wait is for two and the comparison expects the same text twice.
    NetworkManager::JoinRoom("locked", "", false);
    NetworkManager::JoinRoom("locked", "wrong999", false);
  });
  guest->TickUntil([](World&) { return Prompts().size() >= 2; }, "two refusals");
  guest->Do([](World&) {
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"房间密码有误!", "房间密码有误!"}));
    // A refusal leaves the guest in the lobby, so the correct attempt can follow at once without
    // connecting again.
    EXPECT_EQ(NetworkManager::GetNetworkStatus(), NetworkStatus::Lobby);
    NetworkManager::JoinRoom("locked", "abcd1234", false);
  });
  EXPECT_TRUE(InRoom(*guest));
  // Searched only after the successful join, when the correct password has passed through both
  // clients. Checking earlier would miss a line logged during the join itself.
  for (const std::string& line : guest->log().lines()) EXPECT_EQ(line.find("abcd1234"), std::string::npos) << line;
  for (const std::string& line : host->log().lines()) EXPECT_EQ(line.find("abcd1234"), std::string::npos) << line;
}

TEST_F(Coop, ARoomInARunIsNotJoined) {
  GoOnline(*host);
  GoOnline(*guest);
  host->Do([](World&) { NetworkManager::JoinRoom("running", "", true); });
  ASSERT_TRUE(InRoom(*host));
  host->Do([](World&) {
    NetworkManager::UpdateRoomProperties("GameStatus", net::Value("Game"));
    NetworkManager::UpdateRoomProperties("GameMode", net::Value("游戏中"));
  });
  // The guest must see the new status before it tries. Otherwise its attempt could reach the room
  // while it was still open and succeed. The end() test comes first because the room may not be
  // listed yet.
  guest->TickUntil(
      [](World&) {
        auto it = NetworkManager::GetRooms()->find("running");
        return it != NetworkManager::GetRooms()->end() && it->second.properties.at("GameStatus") == net::Value("Game");
      },
      "the run's status in the lobby");
  guest->Do([](World&) { NetworkManager::JoinRoom("running", "", false); });
  guest->TickUntil([](World&) { return !Prompts().empty(); }, "refusal");
  guest->Do([](World&) {
    // A room in a run gives the general failure text, not the password one, and exactly one
    // prompt.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"加入房间失败, 请重试!"}));
    EXPECT_EQ(NetworkManager::GetNetworkStatus(), NetworkStatus::Lobby);
  });
}

TEST_F(Coop, CreatingATakenNameIsRefusedNeverJoined) {
  GoOnline(*host);
  GoOnline(*guest);
  host->Do([](World&) { NetworkManager::JoinRoom("taken", "", true); });
  ASSERT_TRUE(InRoom(*host));
  WaitForRoomInCache(*guest, "taken");
  guest->Do([](World&) {
    // The create flag is set for a name that the guest already sees in its cache. The server's
    // refusal must not turn into a join of the existing room, so the guest has to stay in the
    // lobby.
    NetworkManager::JoinRoom("taken", "", true);
    NetworkManager::JoinRoom("missing", "", false);  // not in the cache: nothing at all
  });
  guest->TickUntil([](World&) { return !Prompts().empty(); }, "refusal");
  // The first prompt ends the wait above, but a second one could still be on its way. The extra
  // ticks let it appear, so the one-element list below also proves that the call for "missing" was
  // silent.
  guest->TickFor(50);
  guest->Do([](World&) {
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"加入房间失败, 请重试!"}));
    EXPECT_EQ(NetworkManager::GetNetworkStatus(), NetworkStatus::Lobby);
  });
  // Two JoinRoom calls but one logged failure: the call for the missing room never got as far as a
  // refusal.
  EXPECT_EQ(guest->log().CountContaining("Failed to join room. ReturnCode: "), 1);
}

TEST_F(Coop, LeavingNamesTheRoomRejoinsTheLobbyQuietlyAndTheCacheForgetsEmptyRooms) {
  HostAndJoin("hall", "", "");
  // LeaveRoom is a routine that runs over several frames, started on the NetworkManager of the
  // "Managers" object. Its results are therefore waited for rather than checked right after this
  // line.
  guest->Do([](World& w) { w.Find("Managers")->Get<NetworkManager>().StartRoutine(NetworkManager::LeaveRoom()); });
  guest->TickUntil([](World&) { return Contains(Prompts(), "你离开了hall"); }, "leave prompt");
  guest->TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Lobby; }, "back in lobby");
  guest->Do([](World&) {
    UIManager::instance()->AnswerPrompt(true);
    EXPECT_FALSE(Contains(Prompts(), "当前状态无法加入大厅!"));
    EXPECT_EQ(NetworkManager::GetMinePlayer(), nullptr) << "the room's clean-up took the character";
  });
  // The host's own character isn't in the list, so an empty list means that the guest's copy has
  // gone while the host stays in the room.
  EXPECT_TRUE(host->TickUntil([](World&) { return NetworkManager::GetPlayers().empty(); }, "guest's character gone"));
  EXPECT_TRUE(host->TickUntil([&](World&) { return host->log().Count("玩家 guest 离开了房间") == 1; }, "leave line"));

  // The guest must first see "hall" listed while the host is still inside. Without this wait, the
  // check for a count of 0 below could pass merely because the list hadn't arrived yet.
  WaitForRoomInCache(*guest, "hall");
  host->Do([](World& w) { w.Find("Managers")->Get<NetworkManager>().StartRoutine(NetworkManager::LeaveRoom()); });
  EXPECT_TRUE(guest->TickUntil([](World&) { return NetworkManager::GetRooms()->count("hall") == 0; },
                               "the last leaver removed the room"));
}

TEST_F(Coop, ALateJoinerGetsIdentitiesAndHiddenPoolCopiesAndItsArrivalClearsOnlyItsOwnPools) {
  GoOnline(*host);
  host->Do([](World&) { NetworkManager::JoinRoom("late", "", true); });
  ASSERT_TRUE(InRoom(*host));
  std::int32_t ballView = 0;
  std::string ballId;
  // A handle and not a raw pointer: if the ball is destroyed later, the handle becomes null and
  // the test can report it, where a pointer would dangle.
  Handle<GameObject> hostBall;
  host->Do([&](World&) {
    // The ball is made before the guest even connects, so the guest can learn of it only as a late
    // joiner.
    GameObject* ball = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
    ASSERT_NE(ball, nullptr);
    // The view id finds the copy in the guest's World, and the UUID then proves that the copy
    // carries the identity the host gave it. Both are stored in locals, because the guest's thread
    // has no access to the host's object.
    ballView = ball->Get<engine::net::NetworkView>().viewId();
    ballId = ball->Get<UUID>().ID();
    hostBall = ball->handle();
  });
  GoOnline(*guest);
  WaitForRoomInCache(*guest, "late");
  guest->Do([](World&) { NetworkManager::JoinRoom("late", "", false); });
  ASSERT_TRUE(InRoom(*guest));
  EXPECT_TRUE(guest->TickUntil(
      [&](World&) {
        // FindView gives null until the copy has arrived, so the pointer is tested before the id
        // is compared.
        auto* view = NetworkServiceOf(*World::Current()).FindView(ballView);
        return view && view->gameObject().Get<UUID>().ID() == ballId;
      },
      "the ball's identity on the late joiner"));

  guest->Do([&](World&) {
    auto* view = NetworkServiceOf(*World::Current()).FindView(ballView);
    ASSERT_NE(view, nullptr);
    GameObject& copy = view->gameObject();
    EXPECT_FALSE(copy.activeSelf()) << "a pooled copy waits hidden for its owner";
    EXPECT_FALSE(copy.Get<engine::net::NetworkView>().isMine());
  });
  // Gives the host time to process the guest's arrival. Checked at once, the ball might still be
  // there only because the clearing hadn't run yet.
  host->TickFor(100);
  host->Do([&](World&) {
    EXPECT_FALSE(hostBall.IsNull()) << "the guest's arrival must not clear the host's pool";
    EXPECT_TRUE(hostBall->activeSelf());
  });
}

TEST_F(Coop, OnlyTheOwnerSetsAnIdentity) {
  HostAndJoin("rules", "", "");
  std::int32_t ballView = 0;
  std::string ballId;
  host->Do([&](World&) {
    GameObject* ball = NetworkManager::GetNetworkObject("Entity/Bullet/Ball");
    ballView = ball->Get<engine::net::NetworkView>().viewId();
    ballId = ball->Get<UUID>().ID();
  });
  // The next step dereferences FindView without a test, so the guest's copy has to exist by then.
  guest->TickUntil([&](World&) { return NetworkServiceOf(*World::Current()).FindView(ballView) != nullptr; }, "ball");
  // The guest makes the call through its copy of a view that the host owns. With two clients in
  // the room, Others means the host alone.
  guest->Do([&](World&) {
    NetworkServiceOf(*World::Current()).FindView(ballView)->RPC("SyncInitializeUUID", net::CallTarget::Others,
                                                                 std::string("forged"));
  });
  EXPECT_TRUE(host->TickUntil([&](World&) { return host->log().CountContaining("not its owner: dropped") == 1; },
                              "the forged identity refused"));
  // The log line shows that the call was dropped; this shows that it had no effect, since the ball
  // still has the id recorded before the forged call.
  host->Do([&](World&) {
    EXPECT_EQ(NetworkServiceOf(*World::Current()).FindView(ballView)->gameObject().Get<UUID>().ID(), ballId);
  });
}

TEST_F(Coop, TheFiveEventsReachBothClients) {
  HostAndJoin("show", "", "");
  const std::string guestId = guest->Get<std::string>([](World&) { return MineId(); });
  // The flash and the following particle name the guest's character by id. Both clients must hold
  // that character before the events go out, or the id would find nothing.
  host->TickUntil([&](World&) { return NetworkManager::GetPlayers().size() == 1; }, "guest on host");
  guest->TickUntil([&](World&) { return NetworkManager::GetPlayers().size() == 1; }, "host on guest");
  // Each list is touched only on its own World's thread, through Do, Get and the sinks, so no lock
  // is needed.
  std::vector<std::string> hostSeen, guestSeen;
  auto install = [](std::vector<std::string>& seen) {
    // The sinks keep a reference to the caller's list, so the list must live for as long as they
    // are installed.
    return [&seen](World& w) {
      auto& s = BroadcastSinks::Of(w);
      s.flashWhite = [&seen](GameObject& e) { seen.push_back("flash " + e.Get<UUID>().ID()); };
      s.playSound = [&seen](Vec3, const std::string& id) { seen.push_back("sound " + id); };
      s.showEffect = [&seen](const std::string& id, Vec3, float, bool) { seen.push_back("effect " + id); };
      s.showParticle = [&seen](const std::string& id, Handle<GameObject> f, Vec3) {
        // The suffix appears only when the handle resolves, so it proves that the id sent over the
        // network found an object on the receiving client.
        seen.push_back("particle " + id + (f ? " following" : ""));
        return true;
      };
      s.cameraImpulse = [&seen](std::int32_t, float, float, Vec3) { seen.push_back("impulse"); };
    };
  };
  host->Do(install(hostSeen));
  guest->Do(install(guestSeen));
  const std::vector<std::string> expected{"flash " + guestId, "sound Hit", "effect Boom", "particle Smoke following",
                                          "impulse"};
  // Events go unreliably, and a loaded machine may drop one: a batch with a loss is sent again.
  bool heard = false;
  // At most five attempts of three seconds each. Both lists are emptied before each one; otherwise
  // four lines from a damaged batch and one from the next would add up to five and end the wait
  // with a wrong mix.
  for (int attempt = 0; attempt < 5 && !heard; ++attempt) {
    host->Do([&](World&) { hostSeen.clear(); });
    guest->Do([&](World&) { guestSeen.clear(); });
    host->Do([&](World&) {
      NetworkManager::SyncCreateUIDamageInfo(guestId, 20, false, "#FF0000", {1, 1});
      NetworkManager::SyncCreateSound({}, "Hit");
      NetworkManager::SyncCreateEffect("Boom", {}, 0, false);
      NetworkManager::SyncCreateParticle("Smoke", guestId, {});
      NetworkManager::SyncCreateCameraImpulse({}, 1000, 0, 0.1f, 1, {});
      // Compared in the same step that sends, before the host can tick again, so these lines come
      // from the local calls and not from anything the server returned.
      EXPECT_EQ(hostSeen, expected) << "the sender plays its own events at once";
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!heard && std::chrono::steady_clock::now() < until) {
      heard = guest->Get<bool>([&](World&) { return guestSeen.size() >= expected.size(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(heard) << "the events on both clients";
  // Long enough for an echo from the server to come back: the sender does not play them twice.
  host->TickFor(100);
  // An unchanged list shows that nothing played twice, and the zero counts for codes 1 to 5 show
  // that no such event came back to the sender at all.
  host->Do([&](World& w) {
    EXPECT_EQ(hostSeen, expected);
    for (std::uint8_t code = 1; code <= 5; ++code)
      EXPECT_EQ(NetworkServiceOf(w).client().receivedTraffic().Event(code).messages, 0u) << int(code);
  });
  guest->Do([&](World& w) {
    EXPECT_EQ(guestSeen, expected);
    // A repeated batch can leave several numbers behind, so each one's text is checked rather than
    // how many there are. The amount 20 with colour #FF0000 becomes the tagged text below.
    auto numbers = w.FindObjectsOfType<UIDamageInfo>(true);
    ASSERT_FALSE(numbers.empty());
    for (const UIDamageInfo* number : numbers) EXPECT_EQ(number->text, "<color=#FF0000>20</color>");
    { auto& s = BroadcastSinks::Of(w); s.flashWhite = {}; s.playSound = {}; s.showEffect = {}; s.showParticle = {}; s.cameraImpulse = {}; }
  });
  // The sinks refer to lists that are local to this test, while the Worlds belong to the fixture
  // and live on after the body ends. They must be emptied on both clients before the lists go out
  // of scope.
  host->Do([](World& w) { { auto& s = BroadcastSinks::Of(w); s.flashWhite = {}; s.playSound = {}; s.showEffect = {}; s.showParticle = {}; s.cameraImpulse = {}; } });
}

// A frame's numbers, sounds and effects named by number reach the guest in one event per kind,
// and the guest plays what the host played: the same clips, states, texts and flashes at the
// same places and angles.
TEST_F(Coop, AFramesNumbersSoundsAndEffectsGoAsOneEventPerKind) {
  HostAndJoin("batch", "", "");
  const std::string guestId = guest->Get<std::string>([](World&) { return MineId(); });
  host->TickUntil([&](World&) { return NetworkManager::GetPlayers().size() == 1; }, "guest on host");
  guest->TickUntil([&](World&) { return NetworkManager::GetPlayers().size() == 1; }, "host on guest");
  std::vector<std::string> hostSeen, guestSeen;
  auto install = [](std::vector<std::string>& seen) {
    return [&seen](World& w) {
      auto& s = BroadcastSinks::Of(w);
      // The numbering the audio and effect managers give their content, the same on both.
      s.soundIds.Assign({"Hit", "Shot"});
      s.effectStates.Assign({"Boom", "Spark"});
      s.flashWhite = [&seen](GameObject& e) { seen.push_back("flash " + e.Get<UUID>().ID()); };
      // The positions are part of the line, so they have to survive the trip exactly. The values
      // used are multiples of 1/64, such as 7.015625 = 449/64, which a float holds without
      // rounding.
      s.playSound = [&seen](Vec3 p, const std::string& id) { seen.push_back(fmt::format("sound {} {} {}", id, p.x, p.y)); };
      s.showEffect = [&seen](const std::string& id, Vec3 p, float a, bool f) {
        seen.push_back(fmt::format("effect {} {} {} {} {}", id, p.x, p.y, a, f));
      };
    };
  };
  host->Do(install(hostSeen));
  guest->Do(install(guestSeen));
  // Sorted, because the two Worlds need not return their objects in the same order; only the set
  // of texts matters.
  const auto numberTexts = [](World& w) {
    std::vector<std::string> texts;
    for (const UIDamageInfo* n : w.FindObjectsOfType<UIDamageInfo>(true)) texts.push_back(n->text);
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  // Ten calls give nine lines: three flashes from four numbers, since the heal has none, then
  // three sounds and three effects.
  const std::vector<std::string> expected{"flash " + guestId,          "flash " + guestId,
                                          "flash " + guestId,          "sound Hit 1.5 -3.25",
                                          "sound Shot -40 7.015625",   "sound Hit 0 0",
                                          "effect Boom 2 3 0 false",   "effect Spark 2 3 -22.5 true",
                                          "effect Spark 0 0 90 false"};
  // Each kind keeps its order; the kinds arrive one event after another.
  const auto byKind = [](const std::vector<std::string>& seen) {
    // The host records in calling order, with kinds mixed, while the guest receives them one kind
    // at a time. Grouping by kind without reordering inside a kind makes the two lists comparable
    // and still catches a swap within a kind.
    std::vector<std::string> sorted;
    for (const char* kind : {"flash", "sound", "effect"})
      for (const std::string& line : seen)
        if (line.starts_with(kind)) sorted.push_back(line);
    return sorted;
  };
  bool heard = false;
  for (int attempt = 0; attempt < 5 && !heard; ++attempt) {
    host->Do([&](World&) { hostSeen.clear(); });
    guest->Do([&](World&) { guestSeen.clear(); });
    host->Do([&](World& w) {
      // Counters restart with each attempt, so a batch that was sent again doesn't raise the
      // counts of one message per kind checked at the end.
      NetworkServiceOf(w).client().ResetTraffic();
      // All ten calls are made in one step and therefore fall into one frame. Kinds are
      // interleaved on purpose of the check: a batch that closed whenever the kind changed would
      // need more than three events.
      NetworkManager::SyncCreateSound({1.5f, -3.25f, 0}, "Hit");
      NetworkManager::SyncCreateSound({-40, 7.015625f, 0}, "Shot");
      NetworkManager::SyncCreateEffect("Boom", {2, 3, 0}, 0, false);
      NetworkManager::SyncCreateEffect("Spark", {2, 3, 0}, -22.5f, true);
      NetworkManager::SyncCreateUIDamageInfo(guestId, 12.7f, true, "#FFFFFF", {1, 1});
      NetworkManager::SyncCreateUIDamageInfo(guestId, 0.5f, false, "#FFFFFF", {1, 1});  // "Inval", yet a flash
      NetworkManager::SyncCreateUIDamageInfo(guestId, 30, false, "#b4ee00", {1, 1});    // a heal: no flash
      NetworkManager::SyncCreateUIDamageInfo(guestId, 3e9f, false, "#FFFFFF", {1, 1});  // "Kill"
      NetworkManager::SyncCreateEffect("Spark", {0, 0, 0}, 90, false);
      NetworkManager::SyncCreateSound({0, 0, 0}, "Hit");
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!heard && std::chrono::steady_clock::now() < until) {
      heard = guest->Get<bool>([&](World&) { return guestSeen.size() >= hostSeen.size(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(heard) << "the batch on the guest";
  // The wait ends as soon as the guest has enough lines. These ticks let any surplus line arrive,
  // so that the comparison below would show it.
  guest->TickFor(50);
  host->Do([&](World& w) {
    const auto& sent = NetworkServiceOf(w).client().sentTraffic();
    for (std::uint8_t code : {NetworkManager::Event_CreateUIDamageInfos, NetworkManager::Event_CreateSounds,
                              NetworkManager::Event_CreateEffects})
      EXPECT_EQ(sent.Event(code).messages, 1u) << int(code);
    // The batched events replace the single ones here, so codes 1 to 3 must stay unused.
    for (std::uint8_t code = 1; code <= 3; ++code) EXPECT_EQ(sent.Event(code).messages, 0u) << int(code);
  });
  EXPECT_EQ(byKind(hostSeen), expected);
  EXPECT_EQ(byKind(guestSeen), expected);
  // The texts are compared between the clients and not with literals: the guest has to show what
  // the host shows, whatever the formatting rules make of 12.7, 0.5, 30 and 3e9.
  EXPECT_EQ(guest->Get<std::vector<std::string>>(numberTexts), host->Get<std::vector<std::string>>(numberTexts));
  for (WorldThread* w : {host.get(), guest.get()})
    w->Do([](World& world) { { auto& s = BroadcastSinks::Of(world); s.flashWhite = {}; s.playSound = {}; s.showEffect = {}; } });
}

// A sprite effect from one client plays on both, the sender included; a type that names no
// effect shows nothing anywhere.
TEST_F(Coop, ASpriteEffectPlaysOnBothClientsTurnedAndMirrored) {
  // The effect's template has to be in the asset folder before the managers are added to the
  // Worlds below.
  assets.Write("Effect/EffectObject.json", combat_test::ReadAsset("Effect/EffectObject.json"));
  HostAndJoin("fx", "", "");
  for (WorldThread* w : {host.get(), guest.get()}) {
    w->Do([](World& world) {
      RegisterEffectTypes(world.registry());
      world.CreateObject("EffectManager").AddComponent<EffectManager>();
    });
    // The sink is set once the manager has started. An effect sent before that would find nobody
    // to show it.
    w->TickUntil([](World& world) { return bool(BroadcastSinks::Of(world).showEffect); }, "effect manager started");
  }
  // Effects travel as events, to the sender too, and a loaded machine may drop one: the three
  // are sent again while a client has shown none. A played effect waits in its pool, where the
  // next one takes it again.
  const auto shown = [](World& world) { return !world.FindObjectsOfType<EffectAutoDestroy>(true).empty(); };
  bool both = false;
  for (int attempt = 0; attempt < 5 && !both; ++attempt) {
    host->Do([](World&) {
      // The two types without an effect go first, in the same batch as the real one. If either
      // showed something, the count of exactly one below would fail.
      EffectManager::CreateEffect({3, 4, 0}, EffectType::None);
      EffectManager::CreateEffect({3, 4, 0}, static_cast<EffectType>(96));
      EffectManager::CreateEffect({3, 4, 0}, EffectType::EntityHit, 90, true);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!both && std::chrono::steady_clock::now() < until) {
      both = host->Get<bool>(shown) && guest->Get<bool>(shown);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_TRUE(both) << "the effect on both clients";
  for (WorldThread* w : {host.get(), guest.get()}) {
    w->Do([](World& world) {
      auto effects = world.FindObjectsOfType<EffectAutoDestroy>(true);
      ASSERT_EQ(effects.size(), 1u);
      const GameObject& o = effects[0]->gameObject();
      EXPECT_EQ(effects[0]->animator.Get()->currentState()->name, "Effect_Entity Hit");
      EXPECT_EQ(o.Position(), (Vec3{3, 4, 0}));
      // The angle 90 given to CreateEffect arrives as the rotation, and the mirror flag as a scale
      // of -1 on x alone.
      EXPECT_EQ(o.Rotation(), 90);
      EXPECT_EQ(o.transform().localScale, (Vec3{-1, 1, 1}));
    });
  }
}

// The master's scene change reaches the guest, which changes without relaying; the guest's
// own change stays its own, and a relay forged by the guest is refused by the host.
TEST_F(Coop, TheMastersSceneChangeIsRelayedAndOnlyTheMastersIsObeyed) {
  HostAndJoin("scenes", "", "");
  // Waits for an exact count of arrival lines, so the same helper tells a first arrival in a scene
  // from a repeated one.
  auto arrived = [](WorldThread& w, const std::string& id, int n) {
    return w.TickUntil([&w, id, n](World&) { return w.log().Count("到达场景: " + id) == n; }, id.c_str());
  };
  for (WorldThread* w : {host.get(), guest.get()})
    ASSERT_TRUE(w->TickUntil([](World&) { return !SceneLoadManager::instance()->isLoading(); }, "in the hub"));
  guest->TickUntil([](World&) { return NetworkManager::GetPlayers().size() == 1; }, "host on guest");
  host->Do([](World&) { SceneLoadManager::OnLoadScene(SceneLoadManager::GetSceneData("LevelScene"), true); });
  EXPECT_TRUE(arrived(*guest, "LevelScene", 1));
  EXPECT_TRUE(arrived(*host, "LevelScene", 1));
  guest->Do([](World& w) {
    EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "LevelScene");
    EXPECT_NE(w.FindScene("LevelScene"), nullptr);
    // The former scene must be gone as well: the change replaces the hub and doesn't load the
    // level beside it.
    EXPECT_EQ(w.FindScene("WrenfieldScene"), nullptr);
    EXPECT_EQ(NetworkManager::GetMinePlayer()->Position(), (Vec3{2, 2, 0}));
    // Not the master: a change with relay stays on this client.
    SceneLoadManager::OnLoadScene(SceneLoadManager::GetSceneData("Boss1Scene"), true);
  });
  EXPECT_TRUE(arrived(*guest, "Boss1Scene", 1));
  // Sent directly through the guest's own view, because SceneLoadManager on a client that isn't
  // the master doesn't relay. The expected line names actor 2, the guest, who entered the room
  // second.
  guest->Do([](World&) {
    NetworkManager::GetMineView()->RPC("SyncLoadScene", net::CallTarget::Others, MineId(), std::string("WrenfieldScene"));
  });
  EXPECT_TRUE(host->TickUntil(
      [&](World&) { return host->log().Count("[Scene] SyncLoadScene from actor 2, not the master: dropped") == 1; },
      "the guest's relay refused"));
  // Gives a stray relay time to arrive before the host's scene and its log are checked.
  host->TickFor(100);
  host->Do([](World&) { EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "LevelScene"); });
  EXPECT_EQ(host->log().Count("到达场景: Boss1Scene"), 0);
  EXPECT_EQ(host->log().Count("到达场景: LevelScene"), 1) << "the guest's change never echoes back";
}

// Works without the fixture, because the server needs its own settings: a limit of one user, so
// that the second client is already one too many.
TEST(CoopLimit, TheUserLimitFallsBackToOfflineAndSaysWhy) {
  testing_support::TempAssets assets;
  game_testing::WriteCoreTemplates(assets);
  roomservice::ServerSettings settings;
  settings.maxUsers = 1;
  roomservice::testing::ServerThread server(settings);
  WorldThread first(assets.root()), second(assets.root());
  for (WorldThread* w : {&first, &second}) {
    const std::uint16_t port = server.port();
    w->Do([port](World&) {
      NetworkManager::StartOfflineMode();
      NetworkManager::instance()->settings.port = port;
      NetworkManager::ConnectToChina();
    });
    // The first client must hold the only place before the second connects; otherwise either of
    // them could be the one refused.
    if (w == &first)
      first.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Lobby; }, "lobby");
  }
  // The text says 20/20 although this server admits one user, so the numbers are part of the fixed
  // message and don't come from the server's settings.
  const std::string tip = "当前在线模式中已达到人数上限 (20/20), 无法进入在线模式, 请切换至离线模式进行游玩";
  EXPECT_TRUE(second.TickUntil([&](World&) { return Contains(Prompts(), tip); }, "the limit prompt"));
  second.Do([](World&) {
    // The refused client ends in a working offline game, with the offline room and a character,
    // and not in a half-connected state.
    EXPECT_TRUE(NetworkServiceOf(*World::Current()).client().IsOfflineMode());
    EXPECT_EQ(NetworkServiceOf(*World::Current()).client().room().name, "Offline");
    EXPECT_NE(NetworkManager::GetMinePlayer(), nullptr);
  });
  EXPECT_EQ(second.log().Count("当前模式: China"), 1);
}

}  // namespace

namespace {

TEST(CoopServerLoss, LosingTheServerOnlineClearsTheCharacterAndStaysDisconnected) {
  testing_support::TempAssets assets;
  game_testing::WriteCoreTemplates(assets);
  // Held by pointer so that the test can destroy the server while the client is still in its room.
  auto server = std::make_unique<roomservice::testing::ServerThread>();
  WorldThread w(assets.root());
  const std::uint16_t port = server->port();
  w.Do([port](World&) {
    NetworkManager::StartOfflineMode();
    NetworkManager::instance()->settings.port = port;
    NetworkManager::ConnectToChina();
  });
  w.TickUntil([](World&) { return NetworkManager::GetNetworkStatus() == NetworkStatus::Lobby; }, "lobby");
  w.Do([](World&) { NetworkManager::JoinRoom("solo", "", true); });
  // Waits for the character and not just for the room, since finding none after the loss proves
  // something only if there was one before.
  w.TickUntil([](World&) { return NetworkManager::GetMinePlayer() != nullptr; }, "character");
  server.reset();
  EXPECT_TRUE(w.TickUntil([&](World&) { return w.log().Count("断开连接") == 1; }, "disconnect"));
  // Extra ticks give an automatic reconnection the chance to show itself before the checks.
  w.TickFor(50);
  w.Do([&](World&) {
    EXPECT_EQ(NetworkManager::GetMinePlayer(), nullptr);
    // Two different things: the status reads Offline because there is no connection, while
    // IsOfflineMode stays false because no offline game was started.
    EXPECT_EQ(NetworkManager::GetNetworkStatus(), NetworkStatus::Offline);
    EXPECT_FALSE(NetworkServiceOf(*World::Current()).client().IsOfflineMode()) << "nothing reconnects by itself";
  });
  EXPECT_EQ(w.log().Count("离线模式重新进入服务器"), 0);
}

}  // namespace
