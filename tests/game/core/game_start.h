#pragma once
// The game's start-up on a new World, without the test framework, for the suite and the
// benchmarks alike: the headless services and everything the game adds before its first frame.
#include <functional>
#include <memory>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/render_service.h"
#include "game/core/core_managers.h"

namespace game_testing {

/// Makes a World of `options` current on this thread and starts it as the game does, headless.
/// `listen` runs first, so that it hears what start-up logs (and may add services of its own).
inline std::unique_ptr<engine::World> StartGameWorld(const engine::WorldOptions& options,
                                                     const std::function<void(engine::World&)>& listen = {}) {
  auto world = std::make_unique<engine::World>(options);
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

}  // namespace game_testing
