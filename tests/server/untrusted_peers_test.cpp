// Untrusted peers: a raw ENet peer that speaks the protocol badly, lies about who it is, falls
// silent or never says hello.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/net/message_codec.h"
#include "tests/server/net_test_support.h"
#include "tests/server/raw_peer.h"

namespace roomservice::testing {
namespace {

using net::CallTarget;
using net::NetworkClient;
using net::Value;

TEST(UntrustedPeers, MalformedFramesAreDroppedCountedAndTheServerKeepsServing) {
  ServerThread server;
  ClientThread alice("alice"), bob("bob");
  alice.ConnectToLobby(server.port());
  bob.ConnectToLobby(server.port());
  net::RoomOptions options = GameRoom();
  options.maxPlayers = 3;
  alice.Do([&](NetworkClient& c) { c.CreateRoom("r", options); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  bob.Do([](NetworkClient& c) { c.JoinRoom("r", "", {}); });
  ASSERT_TRUE(bob.WaitFor("joinedRoom:r:actor2:master1"));

  // Before hello, even a well-formed request is refused.
  RawPeer raw(server.port());
  raw.Send(net::JoinRoom{"r", "", {}});
  raw.Hello("mallory");
  ASSERT_TRUE(raw.JoinOnShard("r"));
  ASSERT_TRUE(alice.WaitFor("entered:3:mallory"));

  const auto call = net::EncodeMessage(net::Call{5, 0, "SyncForged", CallTarget::Others, {}});
  auto withSender = call;
  withSender.push_back(2);  // "from actor 1", appended as a field the message does not have
  auto truncated = call;
  truncated.resize(call.size() - 3);
  net::Value deep;
  for (int i = 0; i < 40; ++i) deep = Value(net::ValueArray{deep});
  // An event for receivers that do not exist.
  auto badReceivers = net::EncodeMessage(net::RaiseEvent{net::EventReceivers::Others, 1, Value("x")});
  badReceivers[1] = 2;
  const std::vector<std::vector<std::uint8_t>> frames = {
      // A server message claiming Alice sent it: clients cannot speak for another actor.
      net::EncodeMessage(net::CallDelivered{1, 5, 0, "SyncForged", {}}),
      withSender,
      truncated,
      {0xFF, 0x01, 0x02},
      net::EncodeMessage(net::Call{5, 0, "SyncForged", CallTarget::Others, {Value(std::string(70 * 1024, 'x'))}}),
      net::EncodeMessage(net::RaiseEvent{net::EventReceivers::All, 1, deep}),
      badReceivers,
  };
  for (const auto& f : frames) raw.SendBytes(f);
  raw.Send(net::Call{5, 0, "SyncReal", CallTarget::Others, {}});

  // The big frame goes in fragments that need the raw peer's acknowledgements.
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (bob.LinesStartingWith("call:").empty() && std::chrono::steady_clock::now() < until) raw.Pump();
  ASSERT_TRUE(bob.WaitFor("call:5:SyncReal:[]:from3"));
  EXPECT_EQ(bob.LinesStartingWith("call:"), (std::vector<std::string>{"call:5:SyncReal:[]:from3"}));
  EXPECT_TRUE(bob.LinesStartingWith("event:").empty());
  EXPECT_EQ(server.stats().malformedFrames, 1 + frames.size());

  // Everyone else is served as before.
  alice.Do([](NetworkClient& c) { c.Call(6, "SyncAfter", CallTarget::Others, {}); });
  EXPECT_TRUE(bob.WaitFor("call:6:SyncAfter:[]:from1"));
}

TEST(UntrustedPeers, APeerThatFallsSilentLeavesLikeAnyLeaver) {
  ServerSettings settings;
  settings.peerTimeoutMs = 1000;  // long enough for a busy machine not to drop Alice too
  ServerThread server(settings);
  ClientThread alice("alice");
  alice.ConnectToLobby(server.port());
  alice.Do([](NetworkClient& c) { c.CreateRoom("r", GameRoom()); });
  ASSERT_TRUE(alice.WaitFor("joinedRoom:r:actor1:master1"));
  {
    RawPeer frozen(server.port());
    frozen.Hello("frozen");
    ASSERT_TRUE(frozen.JoinOnShard("r"));
    frozen.Send(net::Instantiate{"Character/Mirt", {}, 0, {200001}, {}, false});
    ASSERT_TRUE(alice.WaitFor("instantiate:Character/Mirt:200001:owner2:from2"));
    // From here the peer answers nothing; Alice's traffic needs acknowledgements it never gets.
    alice.Do([](NetworkClient& c) { c.Call(1, "SyncPoke", CallTarget::Others, {}); });
    EXPECT_TRUE(alice.WaitFor("left:2:frozen"));
  }
  EXPECT_EQ(alice.LinesFrom("destroy:"), (std::vector<std::string>{"destroy:200001:from0", "left:2:frozen"}));
}

TEST(UntrustedPeers, APeerThatNeverSaysHelloIsDisconnected) {
  ServerSettings settings;
  settings.helloTimeoutMs = 50;
  ServerThread server(settings);
  RawPeer silent(server.port());
  EXPECT_EQ(silent.WaitForDisconnect(), static_cast<std::uint32_t>(net::DisconnectCause::NoHello));
}

// Mended: a hello with an unclean name was dropped as malformed, and the peer heard only
// "no hello in time" seconds later.
TEST(UntrustedPeers, ABadHelloIsRefusedWithItsOwnCause) {
  ServerSettings settings;
  settings.helloTimeoutMs = 60000;
  ServerThread server(settings);
  for (const char* nick : {"bell\x07", "tab\tname", ""}) {
    RawPeer peer(server.port());
    net::Hello hello;
    hello.appId = nick[0] == '\0' ? "" : kAppId;
    hello.nickName = nick;
    peer.Send(hello);
    EXPECT_EQ(peer.WaitForDisconnect(), static_cast<std::uint32_t>(net::DisconnectCause::BadHello)) << nick;
  }
}

}  // namespace
}  // namespace roomservice::testing
