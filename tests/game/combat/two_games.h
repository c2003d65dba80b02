#pragma once
// Two games started as the game starts, each on its own thread, online against the real room
// server on loopback: the host makes a room and the guest joins it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/server/net_test_support.h"

namespace combat_test {

struct TwoGames : ::testing::Test {
  roomservice::testing::ServerThread server;
  testing_support::TempAssets hostData, guestData;
  std::unique_ptr<game_testing::WorldThread> host, guest;

  /// The game each thread starts, on its data folder: the suite's stand-in character unless a
  /// test starts another way. Runs on the game's thread.
  virtual std::unique_ptr<engine::World> MakeWorld(const std::filesystem::path& dataDir) {
    return game_testing::MakeGameWorld(dataDir);
  }
  /// Runs on each game after its first frame, once every record has loaded.
  virtual void Loaded(engine::World&) {}

  std::unique_ptr<game_testing::WorldThread> Start(const testing_support::TempAssets& data, const std::string& name) {
    auto w = std::make_unique<game_testing::WorldThread>(
        game_testing::WorldThread::Factory([this, dir = data.root()] { return MakeWorld(dir); }));
    w->Do([this, name](engine::World& world) {
      game::NetworkManager::instance()->profileId = name;
      world.Tick();
      Loaded(world);
    });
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
  /// Meets in `room`, then ticks each game until `ready` holds there and no scene change is
  /// under way; the join dialogs are answered, as players would.
  void MeetAndSettle(const std::string& room, const std::function<bool(engine::World&)>& ready, const char* what) {
    MeetIn(room);
    if (HasFatalFailure()) return;
    for (game_testing::WorldThread* w : {host.get(), guest.get()}) {
      ASSERT_TRUE(w->TickUntil(
          [&](engine::World& world) { return ready(world) && !game::SceneLoadManager::instance()->isLoading(); }, what));
      w->Do([](engine::World&) {
        if (game::UIManager::instance()->promptOpen()) game::UIManager::instance()->AnswerPrompt(true, "");
      });
    }
  }
};

}  // namespace combat_test
