// Speed of the shipped content: loading every record at start, and taking a character from its
// pool.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/render_service.h"
#include "game/core/core_managers.h"
#include "game/core/network_manager.h"
#include "game/run/characters_manager.h"

namespace {

using namespace engine;

std::unique_ptr<World> MakeGame(const std::filesystem::path& data) {
  auto world = std::make_unique<World>(WorldOptions{.dataDir = data, .logToStderr = false});
  world->MakeCurrent();
  world->AddService<input::InputService>(false);
  world->AddService<audio::AudioService>(false);
  render::RegisterRenderTypes(world->registry());
  audio::RegisterAudioTypes(world->registry());
  game::AddCoreManagers(*world);
  game::AddGameManagers(*world);
  return world;
}

// The managers made and their first frame run: every record folder (skills, buffs, bullets,
// areas, particles, modifiers, items, scenes) read, checked and registered, the sounds
// synthesized.
void BM_LoadEveryRecordAtStart(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "content-bench-load";
  for (auto _ : state) {
    auto world = MakeGame(data);
    world->Tick();
    benchmark::DoNotOptimize(world.get());
  }
}
BENCHMARK(BM_LoadEveryRecordAtStart)->Unit(benchmark::kMillisecond);

// One character taken from its pool and parked again, in the started game.
void BM_CharacterFromPool(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "content-bench-pool";
  auto world = MakeGame(data);
  game::NetworkManager::StartOfflineMode();
  world->Tick(30);
  const auto type = static_cast<game::CharacterType>(state.range(0));
  const game::CharacterInfo* info = nullptr;
  for (const auto& row : game::CharactersManager::GetCharacterInfos())
    if (row.characterType == type) info = &row;
  if (!info) {
    state.SkipWithError("no such character");
    return;
  }
  const std::string path = "Character/" + info->character;
  state.SetLabel(info->character);
  // Filled once, so the loop measures reuse.
  if (GameObject* first = game::NetworkManager::GetObject(path)) game::NetworkManager::PushObject(*first);
  std::int64_t taken = 0;
  for (auto _ : state) {
    GameObject* character = game::NetworkManager::GetObject(path);
    if (!character) {
      state.SkipWithError("the pool gave nothing");
      return;
    }
    game::NetworkManager::PushObject(*character);
    // A few takes a frame, as in the game: the physics step empties the broad phase's list of
    // moved bodies that each re-enabled body joins, which would otherwise grow without bound.
    if (++taken % 8 == 0) {
      state.PauseTiming();
      world->Tick();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CharacterFromPool)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
