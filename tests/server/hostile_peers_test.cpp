// Hostile peers against the real server: each attack fails, and an honest pair in a room keeps
// its calls, all of them and in order.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/net/message_codec.h"
#include "tests/server/net_test_support.h"
#include "tests/server/raw_peer.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator reports the heap it has mapped.
extern "C" std::size_t __sanitizer_get_heap_size();
#endif

namespace roomservice::testing {
namespace {

using net::CallTarget;
using net::ErrorCode;
using net::NetworkClient;
using net::Value;

std::string JoinFailedLine(ErrorCode code) { return fmt::format("joinFailed:{}", static_cast<int>(code)); }

// A server, and on it Alice's room "r" of three seats, which Bob joins.
struct HonestPair {
  explicit HonestPair(ServerSettings settings = {}) : server(std::move(settings)) {}
  ServerThread server;
  ClientThread alice{"alice"};
  ClientThread bob{"bob"};

  void Enter() {
    const std::uint16_t port = server.port();
    alice.ConnectToLobby(port);
    bob.ConnectToLobby(port);
    alice.Do([](NetworkClient& c) {
      net::RoomOptions options = GameRoom();
      options.maxPlayers = 3;
      c.CreateRoom("r", options);
    });
    ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
    bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
    ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor2:master1"));
  }
  /// Alice sends `n` calls named `method`; Bob gets every one, in order.
  void ExpectCallsInOrder(const std::string& method, int n = 20) {
    alice.Do([&](NetworkClient& c) {
      for (int i = 0; i < n; ++i) c.Call(1, method, CallTarget::Others, {Value(std::int32_t{i})});
    });
    std::vector<std::string> expected;
    for (int i = 0; i < n; ++i) expected.push_back(fmt::format("call:1:{}:[{}]:from1", method, i));
    ASSERT_TRUE(bob.WaitFor(expected.back()));
    EXPECT_EQ(bob.LinesStartingWith("call:1:" + method + ":"), expected);
  }
  /// Alice keeps her shard busy with calls until `done` (bounded by kWait).
  void KeepBusyUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (!done() && std::chrono::steady_clock::now() < until) {
      alice.Do([&](NetworkClient& c) {
        for (int i = 0; i < 200; ++i, ++busyCalls) c.Call(1, "SyncBusy", CallTarget::Others, {Value(busyCalls)});
      });
    }
  }
  /// Bob got every call of KeepBusyUntil, in order.
  void ExpectBusyCallsArrived() {
    ASSERT_TRUE(bob.WaitFor(fmt::format("call:1:SyncBusy:[{}]:from1", busyCalls - 1)));
    EXPECT_EQ(bob.LinesStartingWith("call:1:SyncBusy").size(), static_cast<std::size_t>(busyCalls));
  }
  int busyCalls = 0;
};

// Shards whose load Alice's calls can raise: no rate limit holds them back.
ServerSettings BusyShards(int shards) {
  ServerSettings settings;
  settings.shards = shards;
  settings.messagesPerSecond = 1000000;
  settings.messageBurst = 1000000;
  return settings;
}

TEST(HostilePeers, HalfOpenConnectionsNeitherFillTheSlotsNorLockOutNewPlayers) {
  ServerSettings settings;
  settings.maxUsers = 4;  // 36 peer slots on the master: 60 half-open connections would fill them
  HonestPair pair(settings);
  pair.Enter();
  ServerThread& server = pair.server;

  // CONNECTs whose answers are never acknowledged: the host is never serviced again.
  ENetHost* attacker = enet_host_create(nullptr, 60, net::kChannelCount, 0, 0);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = server.port();
  for (int i = 0; i < 60; ++i) enet_host_connect(attacker, &address, net::kChannelCount, 0);
  enet_host_flush(attacker);

  ClientThread carol("carol");
  carol.Connect(server.port());
  EXPECT_TRUE(carol.WaitUntil([](const std::vector<std::string>& lines) { return !lines.empty(); }));
  EXPECT_EQ(carol.Lines().front(), "connected");
  EXPECT_GT(server.stats().handshakeTimeouts, 0u);
  pair.ExpectCallsInOrder("SyncAfterFlood");
  enet_host_destroy(attacker);
}

TEST(HostilePeers, LyingCountsAreRefusedBeforeTheyAllocate) {
  // A 64 KiB call whose arguments nest arrays, each claiming as many elements as bytes remain.
  std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(net::MessageId::Call), 2, 1, 'S', 1};
  net::ByteWriter lie;
  for (int depth = 0; depth < 15; ++depth) {
    if (depth > 0) lie.U8(9);  // the array tag
    lie.VarU32(60000);
  }
  frame.insert(frame.end(), lie.bytes().begin(), lie.bytes().end());
  frame.resize(net::kMaxFrameBytes, 0);

#if defined(__SANITIZE_ADDRESS__)
  // Decoded here first, where this thread alone allocates: the heap must not grow by the lie.
  const std::size_t before = __sanitizer_get_heap_size();
  auto ignore = [](auto&&) {};
  EXPECT_FALSE((net::DecodeMessage<net::ClientMessages>(frame, ignore).ok));
  EXPECT_LT(__sanitizer_get_heap_size() - before, 16u * 1024 * 1024);
#endif

  HonestPair pair;
  pair.Enter();
  ServerThread& server = pair.server;
  RawPeer raw(server.port());
  raw.Hello("mallory");
  ASSERT_TRUE(raw.JoinOnShard("r"));
  raw.SendBytes(frame);
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (server.stats().malformedFrames == 0 && std::chrono::steady_clock::now() < until) raw.Pump();
  EXPECT_EQ(server.stats().malformedFrames, 1u);
  pair.ExpectCallsInOrder("SyncAfterLie");
}

TEST(HostilePeers, PropertiesHaveByteCapsAndABigRoomListComesInPages) {
  ServerSettings settings;
  settings.maxPerAddress = 64;
  HonestPair pair(settings);
  pair.Enter();
  ServerThread& server = pair.server;

  // Over the caps: refused with their own code, at creation and on a later change.
  ClientThread mallory("mallory");
  mallory.ConnectToLobby(server.port());
  net::RoomOptions huge = GameRoom();
  huge.properties["Banner"] = Value(std::string(9 * 1024, 'x'));
  huge.lobbyKeys.push_back("Banner");
  mallory.Do([&](NetworkClient& c) { c.CreateRoom("huge", huge); });
  EXPECT_TRUE(mallory.WaitFor(JoinFailedLine(ErrorCode::PropertiesTooLarge)));
  pair.alice.Do([](NetworkClient& c) {
    for (int i = 0; i < 3; ++i) c.SetRoomProperty(fmt::format("Blob{}", i), Value(std::string(12 * 1024, 'y')));
  });
  EXPECT_TRUE(pair.alice.WaitFor(fmt::format("opFailed:{}:{}", static_cast<int>(net::MessageId::SetProperty),
                                             static_cast<int>(ErrorCode::PropertiesTooLarge))));

  // Twelve rooms of 7 KiB listed each: one frame could not hold their list.
  std::vector<std::unique_ptr<ClientThread>> hosts;
  for (int i = 0; i < 12; ++i) {
    hosts.push_back(std::make_unique<ClientThread>(fmt::format("host{}", i)));
    hosts.back()->ConnectToLobby(server.port());
    net::RoomOptions options = GameRoom();
    options.properties["Banner"] = Value(std::string(7 * 1024, 'b'));
    options.lobbyKeys.push_back("Banner");
    hosts.back()->Do([&, i](NetworkClient& c) { c.CreateRoom(fmt::format("big{}", i), options); });
  }
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(hosts[static_cast<std::size_t>(i)]->WaitFor(fmt::format("joinedRoom:big{}:actor1:master1", i)));
  ClientThread watcher("watcher");
  watcher.ConnectToLobby(server.port());
  // The rooms come in name order, "r" last, on a later page than the first.
  ASSERT_TRUE(watcher.WaitUntil([](const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("room:r:2/3", 0) == 0; });
  }));
  EXPECT_EQ(watcher.LinesStartingWith("room:big").size(), 12u);
  EXPECT_EQ(watcher.LinesStartingWith("roomListEnd").size(), 1u);
  pair.ExpectCallsInOrder("SyncAfterBigList");
  // The calls went after the refused third blob: had it passed, Bob would have it by now.
  EXPECT_EQ(pair.bob.LinesStartingWith("prop:Blob").size(), 2u);
}

TEST(HostilePeers, ActorNumbersOfLeaversAreReusedSoARoomIsNeverStuckFull) {
  ServerSettings settings;
  settings.maxActorNumber = 3;
  HonestPair pair(settings);
  pair.Enter();
  std::vector<std::string> joined;
  for (int round = 0; round < 4; ++round) {
    pair.bob.Do([](NetworkClient& c) { c.LeaveRoom(); });
    ASSERT_TRUE(pair.bob.WaitFor("leftRoom"));
    pair.bob.ClearLines();
    pair.bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
    ASSERT_TRUE(pair.bob.WaitUntil([](const std::vector<std::string>& lines) {
      return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("joinedRoom", 0) == 0 || l.rfind("joinFailed", 0) == 0;
      });
    }));
    joined.push_back(pair.bob.LinesStartingWith("join").front());
  }
  // 3 is the last fresh number; then the lowest free one, 2, comes back each time.
  EXPECT_EQ(joined, (std::vector<std::string>{"joinedRoom:r:actor3:master1", "joinedRoom:r:actor2:master1",
                                              "joinedRoom:r:actor2:master1", "joinedRoom:r:actor2:master1"}));
  pair.ExpectCallsInOrder("SyncAfterReuse");
}

TEST(HostilePeers, RequestSpamIsLimitedAndTheLobbyHearsARoomAtMostEvery100Ms) {
  HonestPair pair;
  pair.Enter();
  ServerThread& server = pair.server;
  ClientThread watcher("watcher");
  watcher.ConnectToLobby(server.port());
  ClientThread mallory("mallory");
  mallory.ConnectToLobby(server.port());
  mallory.Do([](NetworkClient& c) { c.CreateRoom("m", GameRoom()); });
  ASSERT_TRUE(mallory.WaitFor("joinedRoom:m:actor1:master1"));
  ASSERT_TRUE(watcher.WaitFor("room:m:1/2:open:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"));
  watcher.ClearLines();

  const auto start = std::chrono::steady_clock::now();
  mallory.Do([](NetworkClient& c) {
    for (int i = 0; i < 1000; ++i) c.SetRoomProperty("GameMode", Value(fmt::format("spam{}", i)));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The burst passes (40 requests), the rest is dropped; the lobby hears 10 updates a second at most.
  EXPECT_GE(server.stats().rateLimited, 900u);
  EXPECT_LE(static_cast<double>(watcher.LinesStartingWith("room:m:").size()), seconds * 10 + 2);
  EXPECT_LE(mallory.LinesStartingWith("prop:GameMode").size(), 45u);
  pair.ExpectCallsInOrder("SyncAfterSpam");
}

TEST(HostilePeers, APeerSendingOnlyMalformedFramesIsDisconnected) {
  HonestPair pair;
  pair.Enter();
  ServerThread& server = pair.server;
  RawPeer raw(server.port());
  raw.Hello("mallory");
  ASSERT_TRUE(raw.JoinOnShard("r"));
  for (int i = 0; i < 99; ++i) raw.SendBytes({0xFF, static_cast<std::uint8_t>(i)});
  raw.Send(net::Call{5, 0, "SyncStillHere", CallTarget::Others, {}});
  ASSERT_TRUE(pair.bob.WaitFor("call:5:SyncStillHere:[]:from3"));
  raw.SendBytes({0xFF});
  EXPECT_NE(raw.WaitForDisconnect(), ~0u);
  EXPECT_TRUE(pair.alice.WaitFor("left:3:mallory"));
  pair.ExpectCallsInOrder("SyncAfterGarbage");
}

TEST(HostilePeers, AReturningSessionReplacesItsGhostAtOnce) {
  ServerThread server;  // peers time out after 10 s: the ghost would hold its seat that long
  ClientThread alice("alice");
  alice.ConnectToLobby(server.port());
  alice.Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  RawPeer ghost(server.port());
  ghost.Hello("bob", "bob-session-7f3a");
  ASSERT_TRUE(ghost.JoinOnShard("r"));
  ASSERT_TRUE(alice.WaitFor("entered:2:bob"));
  ghost.Vanish();

  ClientThread bob("bob");
  bob.Connect(server.port(), kAppId, "bob-session-7f3a");
  ASSERT_TRUE(bob.WaitFor("connected"));
  // A stranger does not get the seat; the same session does.
  ClientThread eve("eve");
  eve.ConnectToLobby(server.port());
  eve.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
  EXPECT_TRUE(eve.WaitFor(JoinFailedLine(ErrorCode::RoomFull)));
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor3:master1"));
  ASSERT_TRUE(alice.WaitFor("entered:3:bob"));
  // Only the membership lines: the lobby's room-list updates may interleave with them.
  std::vector<std::string> membership;
  for (const std::string& line : alice.LinesFrom("entered:2")) {
    if (line.starts_with("entered:") || line.starts_with("left:")) membership.push_back(line);
  }
  EXPECT_EQ(membership, (std::vector<std::string>{"entered:2:bob", "left:2:bob", "entered:3:bob"}));
  alice.Do([](NetworkClient& c) { c.Call(1, "SyncBack", CallTarget::Others, {}); });
  EXPECT_TRUE(bob.WaitFor("call:1:SyncBack:[]:from1"));
}

TEST(Shards, TheMasterHandsEachRoomToAShardAndListsEveryShardsRooms) {
  ServerSettings settings;
  settings.shards = 2;
  settings.shardFillShare = 0;  // spread: the second room goes to the other shard
  HonestPair pair(settings);
  pair.Enter();
  ServerThread& server = pair.server;
  ClientThread carol("carol");
  carol.ConnectToLobby(server.port());
  carol.Do([](NetworkClient& c) { c.CreateRoom("c", GameRoom()); });
  ASSERT_TRUE(carol.WaitFor("joinedRoom:c:actor1:master1"));
  EXPECT_EQ(carol.LinesFrom("leftLobby"), (std::vector<std::string>{"leftLobby", "joinedRoom:c:actor1:master1"}));
  const auto shardOfR = server.directory().ShardOf("r");
  const auto shardOfC = server.directory().ShardOf("c");
  ASSERT_TRUE(shardOfR && shardOfC);
  EXPECT_NE(*shardOfR, *shardOfC);

  ClientThread watcher("watcher");
  watcher.ConnectToLobby(server.port());
  ASSERT_TRUE(watcher.WaitFor("roomListEnd"));
  EXPECT_EQ(watcher.LinesStartingWith("room:"),
            (std::vector<std::string>{"room:c:1/2:open:full:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}",
                                      "room:r:2/3:open:full:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"}));
  pair.ExpectCallsInOrder("SyncAcrossShards");
}

TEST(Shards, NewRoomsFillOneShardUntilItIsPastTheFillShare) {
  ServerSettings settings = BusyShards(3);
  settings.shardFillShare = 0.01;
  HonestPair pair(settings);
  pair.Enter();
  ServerThread& server = pair.server;
  const auto createRoom = [&](ClientThread& creator, const std::string& name) {
    creator.ConnectToLobby(server.port());
    creator.Do([name](NetworkClient& c) { c.CreateRoom(name, GameRoom()); });
    const std::string joined = fmt::format("joinedRoom:{}:actor1:master1", name);
    pair.KeepBusyUntil([&] { return !creator.LinesStartingWith(joined).empty(); });
    return server.directory().ShardOf(name);
  };
  const auto shardOfR = server.directory().ShardOf("r");
  ASSERT_TRUE(shardOfR);
  ClientThread carol("carol");
  carol.ConnectToLobby(server.port());
  carol.Do([](NetworkClient& c) { c.CreateRoom("c", GameRoom()); });
  ASSERT_TRUE(carol.WaitFor("joinedRoom:c:actor1:master1"));
  EXPECT_EQ(server.directory().ShardOf("c"), shardOfR);

  // Past the share its shard takes no more; Alice keeps it there while the next rooms come.
  pair.KeepBusyUntil([&] { return server.directory().load(*shardOfR).busyPermille >= 10; });
  ClientThread dave("dave");
  const auto shardOfD = createRoom(dave, "d");
  ASSERT_TRUE(shardOfD);
  EXPECT_NE(*shardOfD, *shardOfR);
  // The next room joins it there rather than waking the third shard.
  ClientThread erin("erin");
  EXPECT_EQ(createRoom(erin, "e"), shardOfD);
  pair.ExpectBusyCallsArrived();
  pair.ExpectCallsInOrder("SyncAfterSpill");
}

TEST(Shards, PastCapacityNewRoomsAreRefusedAndPlayingRoomsGoOn) {
  ServerSettings settings = BusyShards(1);
  settings.shardCapacity = 0.01;
  HonestPair pair(settings);
  pair.Enter();
  ServerThread& server = pair.server;

  // Alice keeps the shard busy until it measures itself past its capacity.
  pair.KeepBusyUntil([&] { return server.directory().load(0).busyPermille >= 10; });
  ClientThread carol("carol");
  carol.ConnectToLobby(server.port());
  carol.Do([](NetworkClient& c) { c.CreateRoom("c", GameRoom()); });
  EXPECT_TRUE(carol.WaitFor(JoinFailedLine(ErrorCode::ServerFull)));
  pair.ExpectBusyCallsArrived();
  pair.ExpectCallsInOrder("SyncAfterOverload");
}

}  // namespace
}  // namespace roomservice::testing
