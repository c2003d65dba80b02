/*
 * Drives NetworkClient in two settings: offline, where requests are answered by callbacks before
 * they return, and online against a small ENet host run inside the test. The offline tests record
 * each callback as a line of text, so one comparison checks which callbacks ran, with what values
 * and in what order. The online test alternates client and server turns on a single thread and
 * counts datagrams to see when acknowledgements leave.
 */
#include "engine/net/network_client.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/message_codec.h"

namespace engine::net {
namespace {

// Offline mode, where everything happens inside the request.
struct OfflineClient : ::testing::Test {
  NetworkClient client;
  std::vector<std::string> lines;

  void SetUp() override {
    // The callbacks are installed before offline mode is switched on, because SetOfflineMode
    // itself calls onConnected. Every test therefore starts with "connected" already in lines.
    auto& cb = client.callbacks();
    cb.onConnected = [this] { lines.push_back("connected"); };
    cb.onJoinedRoom = [this] { lines.push_back("joinedRoom:" + client.room().name); };
    cb.onLeftRoom = [this] { lines.push_back("leftRoom"); };
    cb.onCall = [this](std::int32_t view, const std::string& method, const ValueArray&, std::int32_t sender) {
      lines.push_back("call:" + std::to_string(view) + ":" + method + ":from" + std::to_string(sender));
    };
    cb.onEvent = [this](std::uint8_t code, const Value&, std::int32_t sender) {
      lines.push_back("event:" + std::to_string(code) + ":from" + std::to_string(sender));
    };
    cb.onRoomPropertyChanged = [this](const std::string& key, const Value&, std::int32_t) {
      lines.push_back("prop:" + key);
    };
    cb.onInstantiate = [this](const NetworkObjectInfo& o) {
      // Records the first view id alone, so an object with several ids still gives one short line.
      // The list must not be empty.
      lines.push_back("instantiate:" + o.templatePath + ":" + std::to_string(o.viewIds.front()));
    };
    cb.onDestroy = [this](std::int32_t view, std::int32_t) { lines.push_back("destroy:" + std::to_string(view)); };
    client.SetNickName("solo");
    client.SetOfflineMode(true);
  }
};

TEST_F(OfflineClient, TheOfflineRoomIsMadeAtOnceWithUsAsMaster) {
  // Nothing has been requested yet, so this line comes from SetOfflineMode in SetUp.
  EXPECT_EQ(lines, (std::vector<std::string>{"connected"}));
  ASSERT_TRUE(client.JoinRoom(NetworkClient::kOfflineRoomName));
  EXPECT_EQ(lines.back(), "joinedRoom:Offline");
  EXPECT_TRUE(client.InRoom());
  EXPECT_TRUE(client.IsMasterClient());
  // The single offline player is actor 1, which is why the calls and events below come "from1".
  EXPECT_EQ(client.players(), (std::vector<ActorInfo>{{1, "solo"}}));
  // Online-only requests are refused rather than pretending.
  EXPECT_FALSE(client.JoinLobby());
  EXPECT_FALSE(client.Connect(ConnectSettings{.host = "127.0.0.1", .port = 1, .appId = "a", .appVersion = "v",
                                              .nickName = "n"}));
}

TEST_F(OfflineClient, AllCallsAndEventsLoopBackOthersGoNowhere) {
  client.JoinRoom(NetworkClient::kOfflineRoomName);
  // Drops "connected" and "joinedRoom:Offline", leaving just what the requests below cause.
  lines.clear();
  EXPECT_TRUE(client.Call(5, "SyncAll", CallTarget::All, {}));
  EXPECT_TRUE(client.Call(5, "SyncOthers", CallTarget::Others, {}));
  EXPECT_TRUE(client.Call(5, "SyncBuffered", CallTarget::OthersBuffered, {}));
  EXPECT_TRUE(client.RaiseEvent(3, Value("effect")));
  EXPECT_TRUE(client.SetRoomProperty("GameStatus", Value("Game")));
  // All five requests return true, yet three lines appear: the calls to Others and OthersBuffered
  // are accepted and reach nobody, as the room has no other player.
  EXPECT_EQ(lines, (std::vector<std::string>{"call:5:SyncAll:from1", "event:3:from1", "prop:GameStatus"}));
  EXPECT_EQ(*client.room().properties.at("GameStatus").TryGet<std::string>(), "Game");
}

TEST_F(OfflineClient, ObjectsWorkAsOnlineAndGoWithTheRoom) {
  client.JoinRoom(NetworkClient::kOfflineRoomName);
  lines.clear();
  const auto a = client.Instantiate("Character/Tessaly", {}, 0);
  const auto b = client.Instantiate("Entity/Bullet/Arrow", {}, 0, 2);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 2u);
  // Ids are handed out from the actor's own block. Actor 1's block starts at kViewIdsPerActor, and
  // the first id given is one past that start.
  EXPECT_EQ(a[0], NetworkClient::kViewIdsPerActor + 1);
  EXPECT_EQ(client.ControllerOf(b[1]), 1);
  // Any id of an object names the whole object. Destroying by the second id also removes the
  // first, and the callback reports the first, as the expected lines show.
  EXPECT_TRUE(client.Destroy(b[1]));
  EXPECT_EQ(client.FindObject(b[0]), nullptr);
  // The object is already gone, so a repeated Destroy returns false and adds no line.
  EXPECT_FALSE(client.Destroy(b[0]));
  // Leaving destroys what still lives, here a, before onLeftRoom runs. The client then reports
  // itself connected again, ready for another room.
  client.LeaveRoom();
  EXPECT_EQ(lines, (std::vector<std::string>{"instantiate:Character/Tessaly:" + std::to_string(a[0]),
                                             "instantiate:Entity/Bullet/Arrow:" + std::to_string(b[0]),
                                             "destroy:" + std::to_string(b[0]), "destroy:" + std::to_string(a[0]),
                                             "leftRoom", "connected"}));
}

TEST(NetworkClient, RefusesABadAddressAndRequestsOutsideARoom) {
  NetworkClient client;
  EXPECT_FALSE(client.Connect(ConnectSettings{.host = "not a host!", .port = 7350, .appId = "wrenfield",
                                              .appVersion = "0.1.0", .nickName = "n"}));
  // The refusal happens inside Connect: the state is unchanged without a single Service call.
  EXPECT_EQ(client.state(), ClientState::Disconnected);
  EXPECT_FALSE(client.Call(1, "SyncX", CallTarget::All, {}));
  EXPECT_FALSE(client.RaiseEvent(1, Value()));
  // Instantiate signals refusal with an empty id list, where the other requests return false.
  EXPECT_TRUE(client.Instantiate("Character/Tessaly", {}, 0).empty());
}

// A bare ENet host in the server's place, serviced by the test between the client's turns:
// it sees each datagram the client sends.
struct BareServer {
  BareServer() {
    enet_initialize();
    ENetAddress address{};
    // The port is left at 0, so the system picks a free one and test runs side by side do not
    // collide. The real port is read back from the socket below.
    enet_address_set_host_ip(&address, "127.0.0.1");
    host = enet_host_create(&address, 2, kChannelCount, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
  }
  ~BareServer() { enet_host_destroy(host); }

  template <class M>
  void Send(const M& message) {
    // Needs a connected peer, so callers first wait for a frame from the client. ENet copies the
    // bytes into the packet, which lets frame go out of scope afterwards.
    const std::vector<std::uint8_t> frame = EncodeMessage(message);
    enet_peer_send(peer, kReliableChannel, enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
    // Sends now instead of at the next service turn, so time measured after Send does not include
    // a wait for the loop.
    enet_host_flush(host);
  }
  // Services both sides until `done` holds, for at most two seconds; the frames the server got go to `frames`.
  bool Until(NetworkClient& client, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      // The client gets its turn first and the server then drains its events. The 1 ms wait in
      // enet_host_service keeps the loop from spinning at full speed while nothing arrives.
      client.Service();
      ENetEvent event;
      while (enet_host_service(host, &event, 1) > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          // The first byte of a frame is the message id, which is all the tests look at. The
          // receiver owns the packet and must destroy it.
          frames.push_back(static_cast<MessageId>(event.packet->data[0]));
          enet_packet_destroy(event.packet);
        }
      }
      if (done()) return true;
    }
    return false;
  }
  // ENet keeps a reliable command in this list from sending until its acknowledgement arrives, so
  // an empty list after Send means that the client has acknowledged everything.
  bool Acknowledged() const { return peer != nullptr && enet_list_empty(&peer->sentReliableCommands); }
  // Searches everything received since the server was made. The list is not cleared, so waiting
  // twice for the same id would succeed at once.
  bool Got(MessageId id) const { return std::find(frames.begin(), frames.end(), id) != frames.end(); }

  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  std::uint16_t port = 0;
  std::vector<MessageId> frames;
};

TEST(NetworkClient, AcknowledgementsRideWithTheNextMessageOrGoAloneInTime) {
  BareServer server;
  NetworkClient client;
  ASSERT_TRUE(client.Connect(ConnectSettings{.host = "127.0.0.1", .port = server.port, .appId = "wrenfield",
                                             .appVersion = "0.1.0", .nickName = "n"}));
  ASSERT_TRUE(server.Until(client, [&] { return server.Got(MessageId::Hello); }));

  // Read the welcome, then ask for the lobby at once: one datagram carries the request and
  // the acknowledgement of the welcome.
  server.Send(Welcome{});
  ASSERT_TRUE(server.Until(client, [&] { return client.state() == ClientState::Connected; }));
  // Starts the count after the welcome has arrived, leaving out the datagrams of the handshake.
  server.host->totalReceivedPackets = 0;
  client.JoinLobby();
  client.Flush();
  ASSERT_TRUE(server.Until(client, [&] { return server.Got(MessageId::JoinLobby); }));
  // One datagram with both effects: the request has arrived and the welcome is acknowledged. An
  // acknowledgement sent alone would have made the count 2.
  EXPECT_EQ(server.host->totalReceivedPackets, 1u);
  EXPECT_TRUE(server.Acknowledged());

  // With nothing to send, the acknowledgement still comes, well before a resend would.
  server.Send(JoinedLobby{});
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.Until(client, [&] { return client.InLobby() && server.Acknowledged(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(500));
  // The lower bound shows that the acknowledgement was really held back for kAckHoldUs in case a
  // message came along to carry it.
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::microseconds(NetworkClient::kAckHoldUs));
}

}  // namespace
}  // namespace engine::net
