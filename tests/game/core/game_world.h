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

namespace game_testing {

/// Makes the World current on this thread with everything the game adds before its first frame.
/// `listen` runs first, so that it hears what start-up logs. `assetsRoot` replaces the authored
/// assets, for tests that start the game on assets of their own.
inline std::unique_ptr<engine::World> MakeGameWorld(const std::filesystem::path& dataDir,
                                                     const std::function<void(engine::World&)>& listen = {},
                                                     const std::filesystem::path& assetsRoot = engine::DefaultAssetsRoot()) {
  auto world = std::make_unique<engine::World>(
      engine::WorldOptions{.assetsRoot = assetsRoot, .dataDir = dataDir, .logToStderr = false});
  world->MakeCurrent();
  if (listen) listen(*world);
  world->AddService<engine::input::InputService>(false);
  world->AddService<engine::audio::AudioService>(false);
  engine::render::RegisterRenderTypes(world->registry());
  engine::audio::RegisterAudioTypes(world->registry());
  game::AddCoreManagers(*world);
  game::AddGameManagers(*world);
  return world;
}

/// Ticks until no scene change is under way; false when one is still running after 30 frames.
inline bool SettleScenes(engine::World& world) {
  for (int i = 0; i < 30 && game::SceneLoadManager::instance()->isLoading(); ++i) world.Tick();
  return !game::SceneLoadManager::instance()->isLoading();
}

}  // namespace game_testing
