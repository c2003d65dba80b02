#pragma once
// Two games started as the game starts, each on its own thread, online against the real room
// server on loopback: the host makes a room and the guest joins it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/network_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/server/net_test_support.h"

namespace combat_test {

struct TwoGames : ::testing::Test {
  roomservice::testing::ServerThread server;
  testing_support::TempAssets hostData, guestData;
  std::unique_ptr<game_testing::WorldThread> host, guest;

  static std::unique_ptr<game_testing::WorldThread> Start(const testing_support::TempAssets& data,
                                                          const std::string& name) {
    auto w = std::make_unique<game_testing::WorldThread>(
        game_testing::WorldThread::Factory([dir = data.root()] { return game_testing::MakeGameWorld(dir); }));
    w->Do([name](engine::World&) { game::NetworkManager::instance()->profileId = name; });
    return w;
  }
  void GoOnline(game_testing::WorldThread& w) {
    const std::uint16_t port = server.port();
    w.Do([port](engine::World&) {
      game::NetworkManager::StartOfflineMode();
      game::NetworkManager::instance()->settings.port = port;
      game::NetworkManager::ConnectToChina();
    });
    ASSERT_TRUE(w.TickUntil(
        [](engine::World&) { return game::NetworkManager::GetNetworkStatus() == game::NetworkStatus::Lobby; }, "lobby"));
  }
  /// Starts both games; the host creates `room` and the guest asks to join it.
  void MeetIn(const std::string& room) {
    host = Start(hostData, "host");
    guest = Start(guestData, "guest");
    GoOnline(*host);
    GoOnline(*guest);
    host->Do([room](engine::World&) { game::NetworkManager::JoinRoom(room, "", true); });
    ASSERT_TRUE(host->TickUntil(
        [](engine::World&) { return game::NetworkManager::GetNetworkStatus() == game::NetworkStatus::Room; },
        "host in room"));
    ASSERT_TRUE(guest->TickUntil([room](engine::World&) { return game::NetworkManager::GetRooms()->count(room) == 1; },
                                 "room listed"));
    guest->Do([room](engine::World&) { game::NetworkManager::JoinRoom(room, "", false); });
  }
};

}  // namespace combat_test
