#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/core_managers.h"
#include "game/core/input_control_manager.h"
#include "game/core/random_manager.h"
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
