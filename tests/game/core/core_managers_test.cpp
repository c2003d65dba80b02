#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/render_service.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/core_managers.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/random_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/uuid.h"
#include "tests/engine/core/temp_assets.h"

using namespace engine;

// Each World binds its own managers in its persistent scene; two clients in one process never
// see each other's.
TEST(CoreManagers, EachWorldBindsItsOwn) {
  testing_support::TempAssets dataA, dataB;
  auto make = [](const testing_support::TempAssets& data) {
    auto w = std::make_unique<World>(WorldOptions{.dataDir = data.root(), .logToStderr = false});
    w->AddService<input::InputService>(false);
    w->AddService<audio::AudioService>(false);
    game::AddCoreManagers(*w);
    w->Tick();
    return w;
  };
  auto a = make(dataA);
  auto* randomA = game::RandomManager::instance();
  auto b = make(dataB);
  for (World* w : {a.get(), b.get()}) {
    w->MakeCurrent();
    auto* archive = game::ArchiveManager::instance();
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(&archive->world(), w);
    EXPECT_EQ(archive->gameObject().sceneId(), World::kPersistentScene);
    EXPECT_EQ(&game::RandomManager::instance()->world(), w);
    EXPECT_EQ(&game::AudioManager::instance()->world(), w);
    ASSERT_NE(game::InputControlManager::GetInputControls(), nullptr);
  }
  a->MakeCurrent();
  EXPECT_EQ(game::RandomManager::instance(), randomA);
  EXPECT_TRUE(std::filesystem::exists(dataA.root() / "config.json"));
  b.reset();
  a.reset();
}

namespace {

// The World the game starts: the authored scenes, records, character and music, offline.
TEST(GameStart, OfflineTheGameArrivesInTheAuthoredHubAndVisitsEveryScene) {
  testing_support::TempAssets data;
  World world(WorldOptions{.dataDir = data.root(), .logToStderr = false});
  world.MakeCurrent();
  std::vector<std::string> errors;
  world.log().AddListener([&](std::string_view line, LogType type, std::string_view) {
    if (type == LogType::Error || type == LogType::Exception) errors.emplace_back(line);
  });
  world.AddService<input::InputService>(false);
  world.AddService<audio::AudioService>(false);
  render::RegisterRenderTypes(world.registry());
  audio::RegisterAudioTypes(world.registry());
  game::AddCoreManagers(world);
  game::AddGameManagers(world);
  game::NetworkManager::StartOfflineMode();
  auto settle = [&] {
    for (int i = 0; i < 30 && game::SceneLoadManager::instance()->isLoading(); ++i) world.Tick();
    return !game::SceneLoadManager::instance()->isLoading();
  };
  ASSERT_TRUE(settle());

  GameObject* mine = game::NetworkManager::GetMinePlayer();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->parent()->name(), "@Mine Player");
  EXPECT_NE(mine->TryGet<game::UUID>(), nullptr);
  const game::SceneData* hub = game::SceneLoadManager::GetFirstLoadScene();
  ASSERT_NE(hub, nullptr);
  EXPECT_NEAR(mine->Position().x, hub->startLocation.x, 1e-4);
  ASSERT_NE(world.Find("Floor"), nullptr);
  EXPECT_EQ(world.Find("Floor")->sceneId(), world.FindScene("WrenfieldScene")->id);

  // Every record names an authored scene with its floor and a music id of the registry.
  auto* audio = game::AudioManager::instance();
  for (const game::SceneData& scene : game::SceneLoadManager::instance()->SceneDataList) {
    SCOPED_TRACE(scene.id);
    EXPECT_EQ(audio->BGSources.count(scene.BGAudio), 1u);
    game::SceneLoadManager::OnLoadScene(&scene, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(game::SceneLoadManager::GetCurrentScene()->id, scene.id);
    ASSERT_NE(world.FindScene(scene.id), nullptr);
    EXPECT_EQ(audio->BGAudioSource->clip, audio->BGSources.at(scene.BGAudio));
  }
  EXPECT_EQ(world.LoadedScenes().size(), 2u) << "the persistent scene and the last one";
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
