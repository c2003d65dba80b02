/*
 * Checks the core managers in a single process, first on bare Worlds and then on the complete game
 * that MakeGameWorld builds from the authored assets. Managers are reached through static
 * instance() calls that follow the current World, so a test with several Worlds has to call
 * MakeCurrent before it looks one up. The game tests start offline, let scene loading settle and
 * then compare the running state with the authored data. The last test reads the game's source
 * text and matches the remote calls it sends with the receivers registered in a started game.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/render/render_service.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/core_managers.h"
#include "game/core/input_control_manager.h"
#include "game/core/network_manager.h"
#include "game/core/network_service_access.h"
#include "game/core/random_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/run/coeff_manager.h"
#include "engine/physics/physics_service.h"
#include "game/core/uuid.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

using namespace engine;

// Each World binds its own managers in its persistent scene; two clients in one process never
// see each other's.
TEST(CoreManagers, EachWorldBindsItsOwn) {
  // Each World gets its own data folder, so that the config.json found later in the first one
  // can't have been written by the second.
  testing_support::TempAssets dataA, dataB;
  // Input and audio services are added before the managers, and one tick runs before the World is
  // handed out, so the checks see managers that have lived through a frame.
  auto make = [](const testing_support::TempAssets& data) {
    auto w = std::make_unique<World>(WorldOptions{.dataDir = data.root(), .logToStderr = false});
    w->AddService<input::InputService>(false);
    w->AddService<audio::AudioService>(false);
    game::AddCoreManagers(*w);
    w->Tick();
    return w;
  };
  auto a = make(dataA);
  // Taken before the second World exists. The comparison at the end proves that creating and using
  // b didn't replace the manager of a.
  auto* randomA = game::RandomManager::instance();
  auto b = make(dataB);
  for (World* w : {a.get(), b.get()}) {
    w->MakeCurrent();
    auto* archive = game::ArchiveManager::instance();
    ASSERT_NE(archive, nullptr);
    // Comparing addresses shows that instance() switched along with the current World and didn't
    // keep answering for the one made last.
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
  // Declared before the World, because the World's listener holds a reference to it and the World
  // must be destroyed first.
  std::vector<std::string> errors;
  auto started = game_testing::MakeGameWorld(data.root(), [&](World& w) {
    w.log().AddListener([&](std::string_view line, LogType type, std::string_view) {
      if (type == LogType::Error || type == LogType::Exception) errors.emplace_back(line);
    });
  });
  World& world = *started;
  game::NetworkManager::StartOfflineMode();
  // A scene change takes several frames, so each load is followed by this wait before its result
  // is read.
  auto settle = [&] { return game_testing::SettleScenes(world); };
  ASSERT_TRUE(settle());

  GameObject* mine = game::NetworkManager::GetMinePlayer();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->parent()->name(), "@Mine Player");
  EXPECT_NE(mine->TryGet<game::UUID>(), nullptr);
  const game::SceneData* hub = game::SceneLoadManager::GetFirstLoadScene();
  ASSERT_NE(hub, nullptr);
  EXPECT_NEAR(mine->Position().x, hub->startLocation.x, 1e-4);
  ASSERT_NE(world.Find("Floor"), nullptr);
  // The floor has to belong to the hub's scene and not to the persistent one, or it would stay
  // behind after the next change.
  EXPECT_EQ(world.Find("Floor")->sceneId(), world.FindScene("WrenfieldScene")->id);

  // Every record names an authored scene with its floor and a music id of the registry.
  auto* audio = game::AudioManager::instance();
  for (const game::SceneData& scene : game::SceneLoadManager::instance()->SceneDataList) {
    SCOPED_TRACE(scene.id);
    EXPECT_EQ(audio->BGSources.count(scene.BGAudio), 1u);
    // Visits the records one after another in the same World, so a scene that leaves something
    // broken behind can also make the next one fail.
    game::SceneLoadManager::OnLoadScene(&scene, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(game::SceneLoadManager::GetCurrentScene()->id, scene.id);
    ASSERT_NE(world.FindScene(scene.id), nullptr);
    EXPECT_EQ(audio->BGAudioSource->clip, audio->BGSources.at(scene.BGAudio));
  }
  // However many records were visited, two scenes remain, which shows that each change unloaded
  // the scene before it.
  EXPECT_EQ(world.LoadedScenes().size(), 2u) << "the persistent scene and the last one";
  // Googletest evaluates the streamed message only when the check fails, so front() isn't called
  // on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace

namespace {

// The layer settings authored for the game reach a started game: the masks that the hit and
// ground tests read, the names that the scenes use and the matrix that the physics steps with.
TEST(GameStart, TheAuthoredLayerSettingsApplyAtStart) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  const nlohmann::ordered_json authored = world->assets().ReadJson(game::TagLayerMaskManager::kSettingsPath);
  const LayerTable& layers = world->layers();
  // Builds the expected mask from the authored layer names, independently of the manager: one bit
  // for each name, joined with OR.
  auto mask = [&](const char* key) {
    std::uint32_t m = 0;
    for (const auto& name : authored.at(key)) m |= physics::LayerBit(layers.NameToLayer(name.get<std::string>()));
    return m;
  };
  // An unknown name gives a negative number, so this check has to come before the names are
  // trusted as bit positions.
  for (const char* name : {"Ground", "Entity", "Platform"}) EXPECT_GE(layers.NameToLayer(name), 0) << name;
  // Without the test against zero, an empty authored list and an empty mask would be equal and
  // pass.
  EXPECT_NE(game::TagLayerMaskManager::GetLayerGround(), 0u);
  EXPECT_EQ(game::TagLayerMaskManager::GetLayerGround(), mask("layerGround"));
  EXPECT_NE(game::TagLayerMaskManager::GetLayerEntity(), 0u);
  EXPECT_EQ(game::TagLayerMaskManager::GetLayerEntity(), mask("layerEntity"));
  const auto& matrix = physics::PhysicsService::Find(*world)->world().settings().collisions;
  for (const auto& pair : authored.at("ignoreCollisions"))
    EXPECT_FALSE(matrix.Collides(layers.NameToLayer(pair[0].get<std::string>()), layers.NameToLayer(pair[1].get<std::string>())));
  // The counterpart to the ignored pairs: a matrix in which nothing collides would satisfy the
  // loop above but fail here.
  EXPECT_TRUE(matrix.Collides(layers.NameToLayer("Entity"), layers.NameToLayer("Ground")));

  game::NetworkManager::StartOfflineMode();
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  EXPECT_TRUE(physics::MaskHas(game::TagLayerMaskManager::GetLayerGround(), world->Find("Floor")->layer()))
      << "the hub's floor stands on a ground layer";
  // The run state a new game starts with.
  EXPECT_EQ(game::CoeffManager::statics().DifficultyValue, 2);
  EXPECT_EQ(game::CoeffManager::statics().StagesCompleted, 1);
}

// A bad settings text changes neither the World's layers nor the masks, and says which field.
TEST(GameStart, BadLayerSettingsChangeNothingAndNameTheField) {
  World world(WorldOptions{.logToStderr = false});
  world.MakeCurrent();
  auto& manager = world.CreateObject("Layers").AddComponent<game::TagLayerMaskManager>();
  // A copy, not a reference, so it keeps the state from before the bad texts are applied.
  const LayerTable before = world.layers();
  const std::uint32_t ground = manager.layerGround;
  // Each text breaks one rule: the root isn't an object, 40 doesn't fit a 32-bit mask whose layers
  // end at 31, Default is given another number, a name is misspelt, a field is absent, and a pair
  // names an unknown layer.
  const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"([])", "expected an object"},
      {R"({"layers": {"Ground": 40}, "layerGround": [], "layerEntity": []})", "layers.Ground"},
      {R"({"layers": {"Ground": 8, "Default": 9}, "layerGround": [], "layerEntity": []})", "layers.Default"},
      {R"({"layers": {"Ground": 8}, "layerGround": ["Grund"], "layerEntity": []})", "layerGround[0]"},
      {R"({"layers": {"Ground": 8}, "layerGround": ["Ground"]})", "layerEntity"},
      {R"({"layers": {"Ground": 8}, "layerGround": [], "layerEntity": [], "ignoreCollisions": [["Ground", "Air"]]})",
       "ignoreCollisions[0]"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(manager.ApplyLayerSettings(nlohmann::ordered_json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    // Four of the texts give Ground the valid number 8 before their bad part, so settings applied
    // halfway could show up here. All cases share one manager, so a change left by one would also
    // fail the later ones.
    EXPECT_EQ(world.layers().NameToLayer("Ground"), before.NameToLayer("Ground")) << c.json;
    EXPECT_EQ(manager.layerGround, ground);
  }
}

}  // namespace

namespace {

// Every remote call that the game's code sends by name reaches a receiver that a started game
// has registered; a call nobody receives is dropped by every client.
TEST(GameStart, EverySentRemoteCallHasAReceiver) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  // The test reads the source tree next to the assets folder, so it has to run where both are
  // present.
  const std::filesystem::path sources = DefaultAssetsRoot().parent_path() / "game";
  ASSERT_TRUE(std::filesystem::is_directory(sources)) << sources;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finds only calls whose name is a literal directly after the parenthesis; a name passed in a
    // variable isn't seen.
    for (const std::string call : {"RPC(\"", "Send(\""})
      for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        // For RPC("SyncSubmitDamage" the match is five characters long, so the name starts five
        // past it and runs to the next quote.
        const std::size_t begin = at + call.size();
        names.insert(text.substr(begin, text.find('"', begin) - begin));
      }
  }
  // Guards the loop below, which would pass without checking anything if the scan had found no
  // names.
  EXPECT_TRUE(names.count("SyncSubmitDamage")) << "the scan finds the calls";
  for (const std::string& name : names)
    EXPECT_TRUE(game::NetworkServiceOf(*world).Receives(name)) << name << " is sent, and nothing receives it";
}

}  // namespace
