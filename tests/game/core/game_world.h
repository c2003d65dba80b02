#pragma once
// A World started as the game starts it: the services, the core and game managers, the authored
// assets; headless, offline and in the hub once `StartOffline` has settled.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/render_service.h"
#include "game/core/core_managers.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/run/characters_manager.h"
#include "tests/game/core/world_seed.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_start.h"
#include "tests/engine/core/fixture_assets.h"

namespace game_testing {

/// Makes every character choice spawn the stand-in "TestHero", the character the suite's
/// fixtures are written against; the shipped characters have tests of their own.
inline void ChooseTestHero(engine::World& world) {
  for (auto* manager : world.FindObjectsOfType<game::CharactersManager>())
    for (game::CharacterInfo& info : manager->characterInfos) info.character = "TestHero";
}

/// The game as it ships: the assets of `assetsRoot` alone, no fixtures, the authored characters.
inline std::unique_ptr<engine::World> MakeShippedGameWorld(const std::filesystem::path& dataDir,
                                                            const std::function<void(engine::World&)>& listen = {},
                                                            const std::filesystem::path& assetsRoot = engine::DefaultAssetsRoot()) {
  return StartGameWorld(
      engine::WorldOptions{.assetsRoot = assetsRoot, .dataDir = dataDir, .randomSeed = NextWorldSeed(), .logToStderr = false},
      listen);
}

/// The game started with the fixtures' assets mounted beside `assetsRoot` and the stand-in
/// character chosen (`ChooseTestHero`). `assetsRoot` replaces the authored assets, for tests
/// that start the game on assets of their own.
inline std::unique_ptr<engine::World> MakeGameWorld(const std::filesystem::path& dataDir,
                                                     const std::function<void(engine::World&)>& listen = {},
                                                     const std::filesystem::path& assetsRoot = engine::DefaultAssetsRoot()) {
  auto world = StartGameWorld(engine::WorldOptions{.assetsRoot = assetsRoot,
                                                   .assetsOverlay = testing_support::FixtureAssetsRoot(),
                                                   .dataDir = dataDir,
                                                   .randomSeed = NextWorldSeed(),
                                                   .logToStderr = false},
                              listen);
  ChooseTestHero(*world);
  return world;
}

/// Ticks until no scene change is under way; false when one is still running after 30 frames.
inline bool SettleScenes(engine::World& world) {
  for (int i = 0; i < 30 && game::SceneLoadManager::instance()->isLoading(); ++i) world.Tick();
  return !game::SceneLoadManager::instance()->isLoading();
}

/// Offline in the hub, as the game starts: ticks until the arrival has settled and the local
/// character exists. The character, or null.
inline engine::GameObject* StartInHub(engine::World& world) {
  game::NetworkManager::StartOfflineMode();
  for (int i = 0; i < 30 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer());
       ++i)
    world.Tick();
  return game::NetworkManager::GetMinePlayer();
}

/// A started game on its own thread, as `name`, offline in the hub and then in the lobby of the
/// room server at `port`.
inline std::unique_ptr<WorldThread> StartOnline(const std::filesystem::path& dataDir, const std::string& name,
                                                std::uint16_t port) {
  auto w = std::make_unique<WorldThread>(WorldThread::Factory([dataDir] { return MakeGameWorld(dataDir); }));
  w->Do([&](engine::World&) {
    game::NetworkManager::instance()->profileId = name;
    game::NetworkManager::StartOfflineMode();
    game::NetworkManager::instance()->settings.port = port;
    game::NetworkManager::ConnectToChina();
  });
  w->TickUntil([](engine::World&) { return game::NetworkManager::GetNetworkStatus() == game::NetworkStatus::Lobby; },
               "lobby");
  return w;
}

/// The host makes `room` and the guest joins it; false (with the failure) when either does not.
inline bool HostAndJoin(WorldThread& host, WorldThread& guest, const std::string& room) {
  host.Do([&](engine::World&) { game::NetworkManager::JoinRoom(room, "", true); });
  if (!host.TickUntil([](engine::World&) { return game::NetworkManager::GetNetworkStatus() == game::NetworkStatus::Room; },
                      "host in room"))
    return false;
  if (!guest.TickUntil([&](engine::World&) { return game::NetworkManager::GetRooms()->count(room) == 1; }, "room listed"))
    return false;
  guest.Do([&](engine::World&) { game::NetworkManager::JoinRoom(room, "", false); });
  return true;
}

}  // namespace game_testing
