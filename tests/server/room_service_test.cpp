// The room service end to end in one process: the real server on 127.0.0.1 and real clients
// on their own threads.
#include <gtest/gtest.h>

#include "engine/net/message_codec.h"
#include "tests/server/net_test_support.h"
#include "tests/server/raw_peer.h"

namespace roomservice::testing {
namespace {

using net::CallTarget;
using net::ErrorCode;
using net::NetworkClient;
using net::Value;
using net::ValueArray;

// Alice creates a room "r" and Bob joins it.
void MeetInRoom(ClientThread& alice, ClientThread& bob, std::uint16_t port) {
  // Both clients are in the lobby before the room exists, and the creation is confirmed before Bob
  // asks for it. Without that wait his request could overtake hers and be refused for want of a
  // room. The actor numbers that the tests rely on, 1 for Alice and 2 for Bob, come from this
  // order.
  alice.ConnectToLobby(port);
  bob.ConnectToLobby(port);
  alice.Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor2:master1"));
  // Bob's own "joinedRoom" says nothing about what Alice has seen, so her side is waited for too.
  // A test that starts from here can take it that both know of each other. A failed ASSERT leaves
  // just this helper, not its caller.
  ASSERT_TRUE(alice.WaitFor("entered:2:bob"));
}

// The starting point for tests that need a room with both seats taken. Members are destroyed in
// reverse order, so both clients go before the server they talk to; keep the server declared
// first.
struct TwoInRoom : ::testing::Test {
  ServerThread server;
  ClientThread alice{"alice"};
  ClientThread bob{"bob"};

  // The work sits here and not in a constructor because a fatal failure in SetUp makes GoogleTest
  // skip the test body, so no test runs on a half-made room.
  void SetUp() override { MeetInRoom(alice, bob, server.port()); }
};

TEST(RoomService, CreateJoinAndLeaveAreSeenByTheLobby) {
  ServerThread server;
  ClientThread alice("alice"), bob("bob");
  alice.ConnectToLobby(server.port());
  bob.ConnectToLobby(server.port());
  alice.Do([](NetworkClient& c) { c.CreateRoom("Tessaly的房间", GameRoom()); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:Tessaly的房间:actor1:master1"));
  // Entering a room takes the client out of the lobby, which is why Alice has to ask for the lobby
  // again further down before she sees room lines.
  EXPECT_TRUE(alice.WaitFor("leftLobby"));
  // Only the listed keys reach the lobby.
  ASSERT_TRUE(bob.WaitFor("room:Tessaly的房间:1/2:open:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"));

  bob.Do([](NetworkClient& c) { c.JoinRoom("Tessaly的房间", "", GameExpectation()); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:Tessaly的房间:actor2:master1"));
  ASSERT_TRUE(alice.WaitFor("entered:2:bob"));
  // The list is compared whole and in order, so a missing member, a stale one or a swapped pair
  // fails as surely as a wrong name.
  const auto players = bob.Get<std::vector<net::ActorInfo>>([](NetworkClient& c) { return c.players(); });
  EXPECT_EQ(players, (std::vector<net::ActorInfo>{{1, "alice"}, {2, "bob"}}));
  // In a room a client reads two sockets, the master's and the room server's.
  const auto socketsOf = [](ClientThread& t) {
    // Index 0 is the master's socket and index 1 the room server's; -1 stands for a connection
    // that is not there.
    return t.Get<std::array<int, 2>>([](NetworkClient& c) { return c.sockets(); });
  };
  const auto inRoom = socketsOf(alice);
  EXPECT_GE(inRoom[0], 0);
  EXPECT_GE(inRoom[1], 0);
  EXPECT_NE(inRoom[0], inRoom[1]);

  // The master leaves: Bob is told, becomes master; Alice is back on the server.
  alice.Do([](NetworkClient& c) { c.LeaveRoom(); });
  ASSERT_TRUE(alice.WaitFor("leftRoom"));
  // The first number is the one she had inside the room: leaving closes the room server's
  // connection and keeps the one to the master.
  EXPECT_EQ(socketsOf(alice), (std::array<int, 2>{inRoom[0], -1}));
  EXPECT_TRUE(bob.WaitFor("left:1:alice"));
  EXPECT_TRUE(bob.WaitFor("master:2"));
  EXPECT_TRUE(bob.Get<bool>([](NetworkClient& c) { return c.IsMasterClient(); }));

  alice.Do([](NetworkClient& c) { c.JoinLobby(); });
  // The word "full" stands beside a count of 1/2, so it does not speak of the seats taken.
  ASSERT_TRUE(alice.WaitFor("room:Tessaly的房间:1/2:open:full:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"));
  // The last leaver removes the room.
  bob.Do([](NetworkClient& c) { c.LeaveRoom(); });
  EXPECT_TRUE(alice.WaitFor("room:Tessaly的房间:0/2:open:removed:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"));
  // This is read after the lobby has reported the removal. Read straight after Bob's request, the
  // count could still be 1.
  EXPECT_TRUE(server.stats().rooms == 0);
}

TEST(RoomService, EachRefusalHasItsOwnCode) {
  ServerThread server;
  ClientThread host("host"), other("other"), guest("guest");
  host.ConnectToLobby(server.port());
  other.ConnectToLobby(server.port());
  guest.ConnectToLobby(server.port());
  host.Do([](NetworkClient& c) { c.CreateRoom("locked", GameRoom("abcd1234")); });
  ASSERT_TRUE(host.WaitFor("joinedRoom:locked:actor1:master1"));
  // The lobby shows the lock, never the password.
  ASSERT_TRUE(guest.WaitFor("room:locked:1/2:locked:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"));
  // A join with the right password has to work first; otherwise the refusals below could come from
  // a room that lets nobody in.
  other.Do([](NetworkClient& c) { c.JoinRoom("locked", "abcd1234", GameExpectation()); });
  ASSERT_TRUE(other.WaitFor("joinedRoom:locked:actor2:master1"));

  host.Do([](NetworkClient& c) { c.SetRoomProperty("GameStatus", Value("Game")); });
  ASSERT_TRUE(host.WaitFor("prop:GameStatus=Game:from1"));
  host.Do([](NetworkClient& c) { c.SetRoomProperty("GameStatus", Value("Lobby")); });
  ASSERT_TRUE(host.WaitFor("prop:GameStatus=Lobby:from1"));
  other.Do([](NetworkClient& c) { c.LeaveRoom(); });
  ASSERT_TRUE(other.WaitFor("leftRoom"));

  // The status stays at Game for the whole table below. The other client has left by now, so the
  // room stands at 1/2 and a lack of seats cannot be the cause of a refusal.
  host.Do([](NetworkClient& c) { c.SetRoomProperty("GameStatus", Value("Game")); });
  ASSERT_TRUE(host.WaitFor("prop:GameStatus=Game:from1"));

  // One request that must fail, with the code it must fail with; the text names the case in the
  // failure output.
  struct Case {
    const char* what;
    std::function<void(NetworkClient&)> request;
    ErrorCode code;
  };
  // The requests are built so that one cause is left in each. The wrong password comes with an
  // empty expectation, so the room's status cannot refuse it first; the run in progress comes with
  // the right password, so the status alone stands in the way.
  const Case cases[] = {
      {"wrong password", [](NetworkClient& c) { c.JoinRoom("locked", "nope", {}); }, ErrorCode::WrongPassword},
      {"run in progress", [](NetworkClient& c) { c.JoinRoom("locked", "abcd1234", GameExpectation()); },
       ErrorCode::PropertyMismatch},
      {"name clash", [](NetworkClient& c) { c.CreateRoom("locked", GameRoom()); }, ErrorCode::RoomNameTaken},
      {"no such room", [](NetworkClient& c) { c.JoinRoom("nowhere", "", {}); }, ErrorCode::RoomNotFound},
      {"a line break in the name", [](NetworkClient& c) { c.CreateRoom("two\nlines", GameRoom()); },
       ErrorCode::InvalidRequest},
  };
  for (const Case& c : cases) {
    // Lines left from the case before are dropped, so an old "joinFailed" cannot satisfy the wait
    // below.
    guest.ClearLines();
    guest.Do(c.request);
    EXPECT_TRUE(guest.WaitFor(fmt::format("joinFailed:{}", static_cast<int>(c.code)))) << c.what;
    EXPECT_TRUE(guest.LinesStartingWith("joinedRoom").empty()) << c.what;
  }
  // With the status back at Lobby, the version is the one thing left that can mismatch: 0.0.9 is
  // expected while the room has 0.1.0. It gives the same code as the run in progress, so the
  // status must be reset first for this to prove anything.
  host.Do([](NetworkClient& c) { c.SetRoomProperty("GameStatus", Value("Lobby")); });
  ASSERT_TRUE(host.WaitFor("prop:GameStatus=Lobby:from1"));
  guest.ClearLines();
  guest.Do([](NetworkClient& c) { c.JoinRoom("locked", "abcd1234", GameExpectation("0.0.9")); });
  EXPECT_TRUE(guest.WaitFor(fmt::format("joinFailed:{}", static_cast<int>(ErrorCode::PropertyMismatch))));

  // Full: the room holds two.
  guest.Do([](NetworkClient& c) { c.JoinRoom("locked", "abcd1234", GameExpectation()); });
  // The number is 3 although one seat of two was free: the 2 of the client that left is not given
  // out again, and the guest's refused attempts used up no numbers.
  ASSERT_TRUE(guest.WaitFor("joinedRoom:locked:actor3:master1"));
  other.ClearLines();
  // The password is right and the expectation empty, so the two taken seats are the sole ground
  // for refusal.
  other.Do([](NetworkClient& c) { c.JoinRoom("locked", "abcd1234", {}); });
  EXPECT_TRUE(other.WaitFor(fmt::format("joinFailed:{}", static_cast<int>(ErrorCode::RoomFull))));

  // Any filter but "1" is answered with an error.
  other.Do([](NetworkClient& c) { c.RequestRoomList("GameStatus = 'Lobby'"); });
  // A failed operation is reported with the id of the message that asked for it, then the error
  // code, so a client can tell which of its requests was refused.
  EXPECT_TRUE(other.WaitFor(fmt::format("opFailed:{}:{}", static_cast<int>(net::MessageId::ListRooms),
                                        static_cast<int>(ErrorCode::BadFilter))));
}

TEST_F(TwoInRoom, TransferredObjectLeavesWithItsNewOwner) {
  std::vector<std::int32_t> first, second;
  // The buffered call is made while Alice still owns the object and the transfer comes last. What
  // is tested is whether object and call both go with the later owner rather than with the actor
  // who made them.
  alice.Do([&](NetworkClient& c) {
    first = c.Instantiate("Character/Tessaly", {1, 2, 0}, 0);
    c.Call(first[0], "SyncInitializeUUID", CallTarget::OthersBuffered, {Value("id-1")});
    second = c.Instantiate("Entity/Enemy/Slime", {3, 4, 0}, 90, 2);
    c.TransferOwnership(first[0], 2);
  });
  // Bob must have taken in the transfer before he leaves. This line also shows that the two
  // creations sent ahead of it have reached him, which the list of his destroyed objects below
  // depends on.
  ASSERT_TRUE(bob.WaitFor(fmt::format("owner:{}:2:from1", first[0])));
  EXPECT_TRUE(bob.Get<bool>([&](NetworkClient& c) { return c.ControllerOf(first[0]) == c.localActor(); }));

  bob.Do([](NetworkClient& c) { c.LeaveRoom(); });
  ASSERT_TRUE(alice.WaitFor("left:2:bob"));
  ASSERT_TRUE(bob.WaitFor("leftRoom"));
  // Alice loses the object she gave away and keeps the other, which was still hers. The sender is
  // 0 because the removal follows from a departure; actor numbers in these rooms start at 1.
  EXPECT_EQ(alice.LinesStartingWith("destroy:"), (std::vector<std::string>{fmt::format("destroy:{}:from0", first[0])}));
  // The leaver's side drops the whole room's objects, newest first.
  EXPECT_EQ(bob.LinesStartingWith("destroy:"), (std::vector<std::string>{fmt::format("destroy:{}:from0", second[0]),
                                                                          fmt::format("destroy:{}:from0", first[0])}));
  bob.ClearLines();
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor3:master1"));
  // An unbuffered call serves as an end mark. It is sent after Bob has joined, so once it arrives
  // the replay of the room's past is complete and the exact comparison below cannot run too early.
  alice.Do([&](NetworkClient& c) { c.Call(second[0], "SyncLive", CallTarget::Others, {}); });
  ASSERT_TRUE(bob.WaitFor(fmt::format("call:{}:SyncLive:[]:from1", second[0])));
  // Neither the transferred object nor its buffered "SyncInitializeUUID" is replayed: the call was
  // dropped along with the object it was made on.
  EXPECT_EQ(bob.LinesFrom("joinedRoom"), (std::vector<std::string>{"joinedRoom:r:actor3:master1",
                                                    fmt::format("instantiate:Entity/Enemy/Slime:{}:owner1:from1", second[0]),
                                                    fmt::format("call:{}:SyncLive:[]:from1", second[0])}));
}

TEST_F(TwoInRoom, LateJoinerGetsObjectsAndCallsInTheOrderSent) {
  std::vector<std::int32_t> first, second;
  // Creations and calls on two objects are interleaved on purpose. A replay that grouped calls by
  // object, or sent creations ahead of calls, would give a different list from the one expected
  // below.
  alice.Do([&](NetworkClient& c) {
    first = c.Instantiate("Character/Tessaly", {1, 2, 0}, 0);
    c.Call(first[0], "SyncInitializeUUID", CallTarget::OthersBuffered, {Value("id-1")});
    // Sent to Others without buffering, so it must be absent from what Carol receives.
    c.Call(first[0], "SyncNotKept", CallTarget::Others, {});
    // The 2 gives the object a second id, used as second[1] in the next call. The final true makes
    // it a room object, which shows up as owner0 in the expected lines instead of owner1.
    second = c.Instantiate("Entity/Enemy/Slime", {3, 4, 0}, 90, 2, {}, true);
    c.Call(second[1], "SyncInitializeUUID", CallTarget::OthersBuffered, {Value("id-2")});
    c.Call(first[0], "SyncState", CallTarget::OthersBuffered, {Value(std::int32_t{7})});
  });
  ClientThread carol("carol");
  carol.ConnectToLobby(server.port());
  // The room holds two: Bob makes way.
  bob.Do([](NetworkClient& c) { c.LeaveRoom(); });
  // Carol's request must not reach the server while Bob still holds the second seat, or it would
  // be refused as full.
  ASSERT_TRUE(alice.WaitFor("left:2:bob"));
  // Room lines from the lobby are dropped here; the comparison starts at "joinedRoom" in any case.
  carol.ClearLines();
  carol.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
  ASSERT_TRUE(carol.WaitFor("joinedRoom:r:actor3:master1"));
  // Marks the end of the replay: a live call sent after the join arrives behind the kept ones.
  alice.Do([&](NetworkClient& c) { c.Call(second[0], "SyncLive", CallTarget::Others, {}); });
  ASSERT_TRUE(carol.WaitFor(fmt::format("call:{}:SyncLive:[]:from1", second[0])));

  // The call with 7 on the first object comes after the second object's lines, just as it was
  // sent. The whole list is compared, so an extra line such as "SyncNotKept" fails it too.
  EXPECT_EQ(carol.LinesFrom("joinedRoom"), (std::vector<std::string>{
                               "joinedRoom:r:actor3:master1",
                               fmt::format("instantiate:Character/Tessaly:{}:owner1:from1", first[0]),
                               fmt::format("call:{}:SyncInitializeUUID:[id-1]:from1", first[0]),
                               fmt::format("instantiate:Entity/Enemy/Slime:{}:owner0:from1", second[0]),
                               fmt::format("call:{}:SyncInitializeUUID:[id-2]:from1", second[1]),
                               fmt::format("call:{}:SyncState:[7]:from1", first[0]),
                               fmt::format("call:{}:SyncLive:[]:from1", second[0]),
                           }));
}

TEST_F(TwoInRoom, LeaverObjectsGoAndTheMasterIsHandedOver) {
  std::vector<std::int32_t> mine, roomObject;
  alice.Do([&](NetworkClient& c) {
    mine = c.Instantiate("Character/Tessaly", {}, 0);
    // Made by Alice but as a room object, so unlike the character above it belongs to no actor and
    // must outlive her.
    roomObject = c.Instantiate("Room/Interactables/Chest", {}, 0, 1, {}, true);
    c.Call(mine[0], "SyncInitializeUUID", CallTarget::OthersBuffered, {Value("a")});
  });
  // This was the last thing Alice sent, so Bob has both creations behind him when his lines are
  // cleared. Clearing sooner would let them drift into the exact list below.
  ASSERT_TRUE(bob.WaitFor(fmt::format("call:{}:SyncInitializeUUID:[a]:from1", mine[0])));
  bob.ClearLines();

  // Alice drops her connection without leaving the room first; for the members who stay it must
  // come out the same as a departure.
  alice.Do([](NetworkClient& c) { c.Disconnect(); });
  ASSERT_TRUE(bob.WaitFor("master:2"));
  // The order is part of the check: the leaver's object goes first, then the leaver, then the new
  // master is named. Waiting for the last of the three makes it sound to compare the complete log.
  EXPECT_EQ(bob.Lines(), (std::vector<std::string>{fmt::format("destroy:{}:from0", mine[0]), "left:1:alice",
                                                    "master:2"}));
  // The room object stays, now run by the new master.
  const auto controller = bob.Get<std::int32_t>([&](NetworkClient& c) { return c.ControllerOf(roomObject[0]); });
  EXPECT_EQ(controller, 2);

  // A late joiner gets the room object only: the leaver's object and calls were purged.
  ClientThread carol("carol");
  carol.ConnectToLobby(server.port());
  carol.Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
  // The welcome already names actor 2 as master, so the handover is part of the room's state and
  // not just a message to those present at the time.
  ASSERT_TRUE(carol.WaitFor("joinedRoom:r:actor3:master2"));
  bob.Do([](NetworkClient& c) { c.Call(1, "SyncMark", CallTarget::Others, {}); });
  ASSERT_TRUE(carol.WaitFor("call:1:SyncMark:[]:from2"));
  // The replayed creation still says from1 although that actor has gone: the sender is kept as it
  // was, while control has passed to Bob.
  EXPECT_EQ(carol.LinesStartingWith("instantiate"),
            (std::vector<std::string>{fmt::format("instantiate:Room/Interactables/Chest:{}:owner0:from1", roomObject[0])}));
  EXPECT_TRUE(carol.LinesStartingWith("call:" + std::to_string(mine[0])).empty());
}

TEST_F(TwoInRoom, AllRunsOnceHereAtOnceAndOnceThereOthersNeverHere) {
  alice.Do([](NetworkClient& c) {
    c.Call(7, "SyncAll", CallTarget::All, {Value(1.5f), Value(net::Vec2{1, 2})});
    // The local copy has run inside the call, before anything was serviced.
  });
  // There is no wait here on purpose. A copy that came round by way of the server might not be
  // here yet, so waiting would hide the difference between a local run and an echo.
  EXPECT_EQ(alice.LinesStartingWith("call:"), (std::vector<std::string>{"call:7:SyncAll:[1.5f,vec2]:from1"}));
  alice.Do([](NetworkClient& c) { c.Call(7, "SyncOthers", CallTarget::Others, {}); });
  // This call was sent after "SyncAll", so when it arrives a second copy of the earlier call sent
  // by the server along with the first would be in Bob's log as well.
  ASSERT_TRUE(bob.WaitFor("call:7:SyncOthers:[]:from1"));
  EXPECT_EQ(bob.LinesStartingWith("call:"),
            (std::vector<std::string>{"call:7:SyncAll:[1.5f,vec2]:from1", "call:7:SyncOthers:[]:from1"}));
  // Still the one line from the local run: the call to All was not repeated and the one to Others
  // did not run at its sender.
  EXPECT_EQ(alice.LinesStartingWith("call:"), (std::vector<std::string>{"call:7:SyncAll:[1.5f,vec2]:from1"}));
}

TEST_F(TwoInRoom, EventsReachEveryoneTheSenderIncludedOrOnlyTheOthers) {
  // The event for Others is raised first so that the second one can act as its end mark. The
  // second names no receivers and relies on the default, which includes the sender.
  bob.Do([](NetworkClient& c) {
    c.RaiseEvent(3, Value("others"), net::EventReceivers::Others);
    c.RaiseEvent(2, Value(ValueArray{Value(net::Vec3{1, 2, 3}), Value("hit")}));
  });
  EXPECT_TRUE(bob.WaitFor("event:2:[vec3,hit]:from2"));
  EXPECT_TRUE(alice.WaitFor("event:2:[vec3,hit]:from2"));
  // The whole list is compared, so Alice must have received the event once and not twice.
  EXPECT_EQ(alice.LinesStartingWith("event:3"), (std::vector<std::string>{"event:3:others:from2"}));
  // Both went on one channel in order: the later one's echo means the earlier one was not echoed.
  EXPECT_TRUE(bob.LinesStartingWith("event:3").empty());
}

// Each end counts what it sent and took in by call, event and kind, in the codec's frame bytes,
// and the server's counts agree with the clients'.
TEST_F(TwoInRoom, TrafficIsCountedByNameAtBothEndsAndOnTheServer) {
  const net::ValueArray stats{Value("id-1"), Value(1.5f)};
  const net::ValueArray show{Value("id-1"), Value(true)};
  const Value payload(ValueArray{Value(net::Vec3{1, 2, 3}), Value("hit")});
  // Expected sizes come from encoding the same messages here rather than from fixed numbers, so
  // the test keeps holding when the frame layout changes.
  const auto frameBytes = [](const auto& message) { return net::EncodeMessage(message).size(); };
  // The 0 is the method number and means that the call goes by name, as no methods were added to
  // these clients. The delivered form further down begins with the sender's actor number, 1 for
  // Alice, and has no target, so its size is worked out separately.
  const std::uint64_t statsSent = frameBytes(net::Call{7, 0, "SyncUpdateEntityStats", CallTarget::Others, stats});
  const std::uint64_t showSent = frameBytes(net::Call{7, 0, "SyncShowEntity", CallTarget::Others, show});
  const std::uint64_t statsTaken = frameBytes(net::CallDelivered{1, 7, 0, "SyncUpdateEntityStats", stats});
  const std::uint64_t eventSent = frameBytes(net::RaiseEvent{net::EventReceivers::All, 1, payload});
  const std::uint64_t eventTaken = frameBytes(net::EventDelivered{1, 1, payload});

  // Connecting and joining have already been counted by now; the reset leaves just the traffic of
  // this test.
  for (ClientThread* c : {&alice, &bob}) c->Do([](NetworkClient& n) { n.ResetTraffic(); });
  // The server's counters are not reset, so their values are noted here and the differences are
  // compared at the end.
  const std::uint64_t serverCallsIn = server.stats().bytesInByKind[static_cast<int>(net::MessageId::Call)];
  const std::uint64_t serverCallsOut = server.stats().bytesOutByKind[static_cast<int>(net::MessageId::CallDelivered)];
  alice.Do([&](NetworkClient& c) {
    for (int i = 0; i < 3; ++i) c.Call(7, "SyncUpdateEntityStats", CallTarget::Others, stats);
    c.Call(7, "SyncShowEntity", CallTarget::Others, show);
    c.RaiseEvent(1, payload);
  });
  // Counts are final once these three lines are in: the last call at Bob, and the event at both
  // ends, as it goes back to Alice too.
  ASSERT_TRUE(bob.WaitFor("call:7:SyncShowEntity:[id-1,true]:from1"));
  ASSERT_TRUE(bob.WaitFor("event:1:[vec3,hit]:from1"));
  ASSERT_TRUE(alice.WaitFor("event:1:[vec3,hit]:from1"));

  using Tally = net::TrafficTally;
  alice.Do([&](NetworkClient& c) {
    // A tally holds bytes, then messages. Three calls of one size give 3 * statsSent and 3; with
    // the one "SyncShowEntity" and the event, the total is 3 + 1 + 1 = 5 messages.
    EXPECT_EQ(c.sentTraffic().Call("SyncUpdateEntityStats"), (Tally{3 * statsSent, 3}));
    EXPECT_EQ(c.sentTraffic().Call("SyncShowEntity"), (Tally{showSent, 1}));
    EXPECT_EQ(c.sentTraffic().Event(1), (Tally{eventSent, 1}));
    EXPECT_EQ(c.sentTraffic().Total(), (Tally{3 * statsSent + showSent + eventSent, 5}));
    // An event comes back to its sender; an Others call does not.
    EXPECT_EQ(c.receivedTraffic().Event(1), (Tally{eventTaken, 1}));
    EXPECT_EQ(c.receivedTraffic().Message(net::MessageId::CallDelivered), Tally{});
    EXPECT_EQ(c.receivedTraffic().Call("SyncShowEntity"), Tally{});
    // The wire figure must be strictly greater, as ENet adds its own headers to the frames.
    EXPECT_GT(c.wireBytesSent(), c.sentTraffic().Total().bytes);
  });
  bob.Do([&](NetworkClient& c) {
    EXPECT_EQ(c.receivedTraffic().Call("SyncUpdateEntityStats"), (Tally{3 * statsTaken, 3}));
    EXPECT_EQ(c.receivedTraffic().Event(1), (Tally{eventTaken, 1}));
    EXPECT_EQ(c.sentTraffic().Total(), Tally{});
    // Calls by name, then events, then other kinds (the master's late word on the lobby may
    // come after the reset).
    const auto byName = c.receivedTraffic().ByName();
    // At least three and not exactly three, since further kinds may follow. The first two show
    // that calls are sorted by name: "SyncUpdateEntityStats" was sent earlier and more often, yet
    // comes second.
    ASSERT_GE(byName.size(), 3u);
    EXPECT_EQ(byName[0].first, "SyncShowEntity");
    EXPECT_EQ(byName[1].first, "SyncUpdateEntityStats");
    EXPECT_EQ(byName[2].first, "event 1");
    EXPECT_GT(c.wireBytesReceived(), c.receivedTraffic().Total().bytes);
  });
  EXPECT_EQ(server.stats().bytesInByKind[static_cast<int>(net::MessageId::Call)] - serverCallsIn,
            3 * statsSent + showSent);
  // With two in the room, Bob is the one receiver of calls to Others, so his bytes for the two
  // methods must equal what the server sent out as delivered calls.
  const std::uint64_t bobCalls = bob.Get<std::uint64_t>([](NetworkClient& c) {
    return c.receivedTraffic().Call("SyncUpdateEntityStats").bytes + c.receivedTraffic().Call("SyncShowEntity").bytes;
  });
  EXPECT_EQ(server.stats().bytesOutByKind[static_cast<int>(net::MessageId::CallDelivered)] - serverCallsOut, bobCalls);
}

TEST_F(TwoInRoom, PropertiesReachEveryMemberAndListedOnesTheLobby) {
  ClientThread watcher("watcher");
  watcher.ConnectToLobby(server.port());
  // Who may join is the master's to decide: Bob may not change it, Alice may.
  bob.Do([](NetworkClient& c) { c.SetRoomProperty("GameStatus", Value("Game")); });
  // The refusal goes to Bob with the id of his request. Alice's change right after this uses the
  // same key and value, so what differs is who asks.
  EXPECT_TRUE(bob.WaitFor(fmt::format("opFailed:{}:{}", static_cast<int>(net::MessageId::SetProperty),
                                      static_cast<int>(net::ErrorCode::NotAllowed))));
  alice.Do([](NetworkClient& c) { c.SetRoomProperty("GameStatus", Value("Game")); });
  EXPECT_TRUE(alice.WaitFor("prop:GameStatus=Game:from1"));
  EXPECT_TRUE(bob.WaitFor("prop:GameStatus=Game:from1"));
  EXPECT_TRUE(watcher.WaitFor("room:r:2/2:open:{GameMode=大厅,GameStatus=Game,Version=0.1.0}"));
  // Taken once the line for Game has arrived, so that the lines counted from here on come from the
  // two changes below.
  const auto before = watcher.Lines().size();
  alice.Do([](NetworkClient& c) { c.SetRoomProperty("Secret", Value(std::int32_t{3})); });
  ASSERT_TRUE(bob.WaitFor("prop:Secret=3:from1"));
  // An unlisted key does not concern the lobby.
  alice.Do([](NetworkClient& c) { c.SetRoomProperty("GameMode", Value("游戏中")); });
  ASSERT_TRUE(watcher.WaitFor("room:r:2/2:open:{GameMode=游戏中,GameStatus=Game,Version=0.1.0}"));
  // Both changes came from Alice, the unlisted key first. Once the later one shows in the lobby, a
  // line for "Secret" would have been there as well; exactly one new line means that it caused
  // none.
  EXPECT_EQ(watcher.Lines().size(), before + 1);
}

TEST_F(TwoInRoom, MasterConnectionIsQuietInARoomAndServesTheLobbyAfter) {
  // Leaving the lobby is itself traffic with the master, so both clients must be through with it
  // before the datagrams are counted.
  ASSERT_TRUE(alice.WaitFor("leftLobby"));
  ASSERT_TRUE(bob.WaitFor("leftLobby"));
  // Let the exchanges of entering settle, then watch the master: at ENet's own pace the two
  // idle connections would bring it a ping each every 500 ms, ten in this stretch.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const std::uint64_t before = server.stats().masterDatagramsIn;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // The counter runs on from the server's start, so the difference is what counts. The limit of 4
  // leaves room for a few stray datagrams but stays well under the ten of the usual pace.
  EXPECT_LE(server.stats().masterDatagramsIn - before, 4u);

  // Out of the room the same connection serves the lobby at once, and the room again.
  bob.Do([](NetworkClient& c) { c.LeaveRoom(); });
  ASSERT_TRUE(bob.WaitFor("leftRoom"));
  bob.Do([](NetworkClient& c) { c.JoinLobby(); });
  EXPECT_TRUE(bob.WaitFor("room:r:1/2:open:{GameMode=大厅,GameStatus=Lobby,Version=0.1.0}"));
  bob.ClearLines();
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", GameExpectation()); });
  // Bob comes back as actor 3: a returning client is numbered as a newcomer, and his old 2 is not
  // reused.
  EXPECT_TRUE(bob.WaitFor("joinedRoom:r:actor3:master1"));
}

// The server times its own part of a relay from the kernel's receipt of a datagram; a clock
// mix-up would show as hours or as nothing.
TEST_F(TwoInRoom, TheServerTimesTheRelaysItMakes) {
  // Setting up the room has already put samples in the histogram; subtracting this snapshot leaves
  // those of the calls below.
  const auto before = server.stats().inServerUs.Snapshot();
  for (int i = 0; i < 40; ++i) {
    alice.Do([i](NetworkClient& c) { c.Call(7, "SyncOthers", CallTarget::Others, {Value(std::int32_t{i})}); });
    // Waiting for each call before sending the next keeps them from being relayed together, so the
    // loop offers up to 40 separate relays to time.
    ASSERT_TRUE(bob.WaitFor(fmt::format("call:7:SyncOthers:[{}]:from1", i)));
  }
  const auto window = LatencyHistogram::Difference(server.stats().inServerUs.Snapshot(), before);
  std::uint64_t samples = 0;
  for (std::uint64_t n : window) samples += n;
  // Far fewer than the 40 calls are asked for, so the test does not depend on a sample for each
  // one. An empty window, the sign of a clock that yields nothing, still fails.
  EXPECT_GE(samples, 5u);
  // The 1.0 quantile is the slowest sample, so one stray value is enough to fail the check.
  EXPECT_LT(LatencyHistogram::Quantile(window, 1.0), 2000000u);
}

// With passes paced, both members' calls of an interval are read and relayed in one pass:
// each side still gets every call of the other, in the order sent.
TEST(RoomService, PacedPassesKeepBothSidesCallsInOrder) {
  // The settings must be filled in before the server is constructed, as they are handed over
  // there.
  ServerSettings settings;
  settings.passIntervalUs = 2000;
  ServerThread server(settings);
  ClientThread alice("alice"), bob("bob");
  MeetInRoom(alice, bob, server.port());
  constexpr int kBursts = 20, kPerBurst = 10;
  for (int b = 0; b < kBursts; ++b) {
    for (ClientThread* sender : {&alice, &bob}) {
      sender->Do([b](NetworkClient& c) {
        for (int i = 0; i < kPerBurst; ++i) {
          // The value is a running number across bursts: burst 3, call 4 sends 34. The last one is
          // 20 * 10 - 1 = 199.
          c.Call(7, "SyncOthers", CallTarget::Others, {Value(std::int32_t{b * kPerBurst + i})});
        }
      });
    }
    // Shorter than the pass interval of 2000, so more than one burst from both senders can fall
    // into a single pass, which is the case under test.
    std::this_thread::sleep_for(std::chrono::microseconds(700));
  }
  const int last = kBursts * kPerBurst - 1;
  ASSERT_TRUE(alice.WaitFor(fmt::format("call:7:SyncOthers:[{}]:from2", last)));
  ASSERT_TRUE(bob.WaitFor(fmt::format("call:7:SyncOthers:[{}]:from1", last)));
  // Alice is checked for calls from actor 2 and Bob for those from actor 1. The expected list runs
  // from 0 to 199 without a gap, so a lost, doubled or swapped call makes it differ.
  for (auto [receiver, from] : {std::pair{&alice, 2}, std::pair{&bob, 1}}) {
    std::vector<std::string> expected;
    for (int i = 0; i <= last; ++i) expected.push_back(fmt::format("call:7:SyncOthers:[{}]:from{}", i, from));
    EXPECT_EQ(receiver->LinesStartingWith("call:"), expected) << "calls from actor " << from;
  }
}

TEST(RoomService, ConcurrentUserLimitDisconnectsWithItsCause) {
  ServerSettings settings;
  settings.maxUsers = 1;
  ServerThread server(settings);
  ClientThread first("first"), second("second"), stranger("stranger");
  first.Connect(server.port());
  ASSERT_TRUE(first.WaitFor("connected"));
  second.Connect(server.port());
  EXPECT_TRUE(second.WaitFor("disconnected:maximum concurrent users reached"));
  // The refusal must come in place of the connection, not after it: the second client is at no
  // time told that it is connected.
  EXPECT_TRUE(second.LinesStartingWith("connected").empty());
  // The one seat is still taken, yet the stranger hears about its application id. That cause wins
  // over the user limit.
  stranger.Connect(server.port(), "some-other-game");
  EXPECT_TRUE(stranger.WaitFor("disconnected:unknown application id"));

  // A seat that frees up can be taken.
  first.Do([](NetworkClient& c) { c.Disconnect(); });
  ASSERT_TRUE(first.WaitFor("disconnected:client disconnected"));
  second.ClearLines();
  // The client that was turned away is used again, which also shows that a refused client can make
  // a new attempt.
  second.Connect(server.port());
  EXPECT_TRUE(second.WaitFor("connected"));
}

TEST(RoomService, ShutdownTellsEveryClientWhy) {
  ServerThread server;
  ClientThread alice("alice");
  alice.ConnectToLobby(server.port());
  alice.Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  server.Stop();
  EXPECT_TRUE(alice.WaitFor("disconnected:server shut down"));
  // The client has to settle in the disconnected state by itself, without having asked for it.
  EXPECT_EQ(alice.Get<net::ClientState>([](NetworkClient& c) { return c.state(); }), net::ClientState::Disconnected);
}

TEST(RoomService, RateLimitDropsTheExcess) {
  ServerSettings settings;
  // A burst of 10 passes at once and 5 more for each second that follows. Of the 100 calls below
  // at least 10 get through, and fewer than 20 as long as the sending takes under two seconds: 10
  // + 5 * 2 = 20.
  settings.messagesPerSecond = 5;
  settings.messageBurst = 10;
  ServerThread server(settings);
  ClientThread alice("alice"), bob("bob");
  alice.ConnectToLobby(server.port());
  bob.ConnectToLobby(server.port());
  alice.Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor2:master1"));
  alice.Do([](NetworkClient& c) {
    for (int i = 0; i < 100; ++i) c.Call(1, "SyncSpam", CallTarget::Others, {Value(std::int32_t{i})});
    // Sent last as an end mark: when it reaches Bob, the calls ahead of it have been either
    // relayed or dropped, and his lines can be counted.
    c.SetRoomProperty("After", Value(true));
  });
  // Properties are not rate limited and travel on the same ordered channel, after the calls.
  ASSERT_TRUE(bob.WaitFor("prop:After=true:from1"));
  const auto got = bob.LinesStartingWith("call:1:SyncSpam");
  EXPECT_GE(got.size(), 10u);
  EXPECT_LT(got.size(), 20u);
  // Relayed and dropped must add up to what was sent: if 12 arrive, the server has to have counted
  // 88.
  EXPECT_EQ(server.stats().rateLimited, 100 - got.size());
}

}  // namespace
}  // namespace roomservice::testing

namespace roomservice::testing {
namespace {

// Both clients know the same receivers, so a call names its method by number; a peer's number
// or name that breaks the rules is refused by the server, and one the receiver lacks is dropped.
TEST(RoomService, CallsNameTheirMethodByNumberAndBadNumbersAreRefusedOrDropped) {
  ServerThread server;
  ClientThread alice("alice"), bob("bob");
  for (ClientThread* c : {&alice, &bob}) {
    c->ConnectToLobby(server.port());
    // Both clients are given the same names in the same order. A number means nothing without such
    // a shared table, so the lists must stay alike here.
    c->Do([](NetworkClient& n) { n.methods().Add({"SyncB", "SyncA"}); });
  }
  net::RoomOptions room = GameRoom();
  // A third seat is needed for the raw peer that joins later.
  room.maxPlayers = 3;
  alice.Do([&](NetworkClient& c) { c.CreateRoom("r", room); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor2:master1"));

  const net::ValueArray args{Value(1.5f)};
  alice.Do([&](NetworkClient& c) {
    c.ResetTraffic();
    // Same object, target and arguments, but one name is in the table and the other is not, so the
    // two frames differ just in how they name their method.
    c.Call(7, "SyncB", CallTarget::Others, args);
    c.Call(7, "SyncUnlisted", CallTarget::Others, args);
  });
  ASSERT_TRUE(bob.WaitFor("call:7:SyncUnlisted:[1.5f]:from1"));
  // Bob's log shows names for both, so the number has been turned back into its method at the
  // receiving end.
  EXPECT_EQ(bob.LinesStartingWith("call:"),
            (std::vector<std::string>{"call:7:SyncB:[1.5f]:from1", "call:7:SyncUnlisted:[1.5f]:from1"}));
  alice.Do([&](NetworkClient& c) {
    // The expected frame carries the number and an empty name. Leaving out the text is what makes
    // it shorter than the one for "SyncUnlisted".
    EXPECT_EQ(c.sentTraffic().Call("SyncB").bytes,
              net::EncodeMessage(net::Call{7, c.methods().Id("SyncB"), "", CallTarget::Others, args}).size());
    EXPECT_LT(c.sentTraffic().Call("SyncB").bytes, c.sentTraffic().Call("SyncUnlisted").bytes);
  });
  // Traffic is booked under the method's name even when the frame brought just a number.
  bob.Do([&](NetworkClient& c) { EXPECT_EQ(c.receivedTraffic().Call("SyncB").messages, 1u); });

  RawPeer mallory(server.port());
  // This must come before JoinOnShard, which closes the first connection, opens one to the shard's
  // port and sends the hello stored here again.
  mallory.Hello("mallory");
  ASSERT_TRUE(mallory.JoinOnShard("r"));
  ASSERT_TRUE(bob.WaitFor("entered:3:mallory"));
  // Frames that a client's Call would not build. The first number lies just one past the limit; in
  // the second case number and name would each do alone, and having both is what breaks the rule.
  const struct {
    const char* what;
    std::uint32_t id;
    const char* name;
  } refused[] = {{"a number past the limit", net::kMaxMethodId + 1, ""}, {"a number and a name", 1, "SyncA"}};
  for (const auto& r : refused) {
    mallory.Send(net::Call{7, r.id, r.name, CallTarget::Others, {}});
    // Reset on each pass, so an answer that fails to come cannot be covered by the values of the
    // case before.
    std::uint8_t operation = 0, code = 0;
    EXPECT_TRUE(mallory.WaitForMessage(net::MessageId::OperationFailed, [&](net::ByteReader& in) {
      // WaitForMessage has already taken off the message id, so the body starts with the refused
      // operation and the error code follows. The two reads must stay in this order.
      operation = in.U8();
      code = in.U8();
    })) << r.what;
    EXPECT_EQ(operation, static_cast<std::uint8_t>(net::MessageId::Call)) << r.what;
    EXPECT_EQ(code, static_cast<std::uint8_t>(ErrorCode::InvalidRequest)) << r.what;
  }
  // Within the limit but none of Bob's: relayed, and dropped by him.
  std::uint32_t unknown = 0, syncA = 0;
  bob.Do([&](NetworkClient& c) {
    // One more than the number of methods Bob has, so his table has no entry for it, while it
    // stays within the limit the server checks.
    unknown = static_cast<std::uint32_t>(c.methods().size()) + 1;
    syncA = c.methods().Id("SyncA");
  });
  mallory.Send(net::Call{7, unknown, "", CallTarget::Others, {}});
  // Sent after the unknown number on the same reliable channel. When this one has run at Bob, the
  // other has already been through his hands.
  mallory.Send(net::Call{7, syncA, "", CallTarget::Others, {}});
  ASSERT_TRUE(bob.WaitFor("call:7:SyncA:[]:from3"));
  // The three are "SyncB" and "SyncUnlisted" from Alice and "SyncA" from the raw peer. The two
  // refused frames and the unknown number left no line.
  EXPECT_EQ(bob.LinesStartingWith("call:").size(), 3u);
}

}  // namespace
}  // namespace roomservice::testing
