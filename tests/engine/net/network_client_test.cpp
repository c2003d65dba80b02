#include "engine/net/network_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::net {
namespace {

// Offline mode, where everything happens inside the request.
struct OfflineClient : ::testing::Test {
  NetworkClient client;
  std::vector<std::string> lines;

  void SetUp() override {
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
      lines.push_back("instantiate:" + o.templatePath + ":" + std::to_string(o.viewIds.front()));
    };
    cb.onDestroy = [this](std::int32_t view, std::int32_t) { lines.push_back("destroy:" + std::to_string(view)); };
    client.SetNickName("solo");
    client.SetOfflineMode(true);
  }
};

TEST_F(OfflineClient, TheOfflineRoomIsMadeAtOnceWithUsAsMaster) {
  EXPECT_EQ(lines, (std::vector<std::string>{"connected"}));
  ASSERT_TRUE(client.JoinRoom(NetworkClient::kOfflineRoomName));
  EXPECT_EQ(lines.back(), "joinedRoom:Offline");
  EXPECT_TRUE(client.InRoom());
  EXPECT_TRUE(client.IsMasterClient());
  EXPECT_EQ(client.players(), (std::vector<ActorInfo>{{1, "solo"}}));
  // Online-only requests are refused rather than pretending.
  EXPECT_FALSE(client.JoinLobby());
  EXPECT_FALSE(client.Connect(ConnectSettings{.host = "127.0.0.1", .port = 1, .appId = "a", .appVersion = "v",
                                              .nickName = "n"}));
}

TEST_F(OfflineClient, AllCallsAndEventsLoopBackOthersGoNowhere) {
  client.JoinRoom(NetworkClient::kOfflineRoomName);
  lines.clear();
  EXPECT_TRUE(client.Call(5, "SyncAll", CallTarget::All, {}));
  EXPECT_TRUE(client.Call(5, "SyncOthers", CallTarget::Others, {}));
  EXPECT_TRUE(client.Call(5, "SyncBuffered", CallTarget::OthersBuffered, {}));
  EXPECT_TRUE(client.RaiseEvent(3, Value("effect")));
  EXPECT_TRUE(client.SetRoomProperty("GameStatus", Value("Game")));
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
  EXPECT_EQ(a[0], NetworkClient::kViewIdsPerActor + 1);
  EXPECT_EQ(client.ControllerOf(b[1]), 1);
  EXPECT_TRUE(client.Destroy(b[1]));
  EXPECT_EQ(client.FindObject(b[0]), nullptr);
  EXPECT_FALSE(client.Destroy(b[0]));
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
  EXPECT_EQ(client.state(), ClientState::Disconnected);
  EXPECT_FALSE(client.Call(1, "SyncX", CallTarget::All, {}));
  EXPECT_FALSE(client.RaiseEvent(1, Value()));
  EXPECT_TRUE(client.Instantiate("Character/Tessaly", {}, 0).empty());
}

}  // namespace
}  // namespace engine::net
