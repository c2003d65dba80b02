// Scene changes in one offline World: the load, the arrival and its order, and requests that
// come while a change is under way.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/combat/item_manager.h"
#include "engine/render/follow_camera.h"
#include "game/core/camera_manager.h"
#include "game/run/random_room_manager.h"
#include "game/run/scene_director_manager.h"
#include "game/ui/finish_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/transition_menu_handler.h"
#include "game/ui/ui_hud_handler.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using namespace game;

namespace {

// Members are destroyed in reverse order: the log capture goes before the World it listens to, and
// the World before the folder it was built from.
struct SceneLoad : ::testing::Test {
  testing_support::TempAssets assets;
  std::unique_ptr<World> world;
  std::unique_ptr<game_testing::LogLines> log;

  // The files are written before the World is made and the managers are added, so the scene and
  // room lists the managers hold include these records.
  void SetUp() override {
    game_testing::WriteCoreTemplates(assets);
    // A record whose scene was never authored.
    assets.Write("Data/Scene/9Missing.json", R"({"id": "MissingScene", "startLocation": [0, 0], "BGAudio": ""})");
    assets.Write("Data/Room/1.json", R"({"id": "第一关"})");
    assets.Write("Data/Room/2.json", R"({"id": "第二关"})");
    world = game_testing::MakeCoreWorld(assets.root());
    GameObject& managers = *world->Find("Managers");
    managers.AddComponent<SceneDirectorManager>();
    managers.AddComponent<RandomRoomManager>();
    managers.AddComponent<ItemManager>();
    managers.AddComponent<CameraManager>();
    log = std::make_unique<game_testing::LogLines>(*world);
  }

  // An arrival is counted by its exact log line, so 1 means the scene was reached once and not
  // twice.
  int Arrivals(const std::string& id) const { return log->Count("到达场景: " + id); }
  // Ticks until no change is under way; false after 30 frames.
  bool Settle() {
    for (int i = 0; i < 30; ++i) {
      if (!SceneLoadManager::instance()->isLoading()) return true;
      world->Tick();
    }
    return false;
  }
  // Going offline is enough to start the first load; no scene is requested here. Tests that call
  // this begin with the hub loaded and its one arrival already logged.
  void EnterHub() {
    NetworkManager::StartOfflineMode();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Arrivals("WrenfieldScene"), 1);
  }
  // The persistent scene stays loaded through changes, so it is left out and the list shows just
  // what the changes brought in.
  std::vector<std::string> GameplayScenes() const {
    std::vector<std::string> out;
    for (const Scene& s : world->LoadedScenes())
      if (s.id != World::kPersistentScene) out.push_back(s.name);
    return out;
  }
  // Root objects are counted across all loaded scenes, so a scene loaded twice shows as 2 and one
  // left behind after its unload as 1.
  int Count(const std::string& name) const {
    int n = 0;
    for (const Scene& s : world->LoadedScenes())
      for (GameObject* o : world->RootObjects(s.id)) n += o->name() == name;
    return n;
  }
  // These values differ from what the hub resets to (not started, 0 seconds, 1 stage), so a test
  // can tell a run that was kept from one that was reset.
  static void StartARun() {
    auto& run = CoeffManager::statics();
    run.isStart = true;
    run.TimeInSeconds = 42;
    run.StagesCompleted = 3;
  }
  static const SceneData* Data(const char* id) { return SceneLoadManager::GetSceneData(id); }
};

TEST_F(SceneLoad, RecordsComeFromTheDataFolderInPathOrder) {
  std::vector<std::string> ids;
  for (const SceneData& s : SceneLoadManager::instance()->SceneDataList) ids.push_back(s.id);
  // The leading 9 in its file name sorts MissingScene last.
  EXPECT_EQ(ids, (std::vector<std::string>{"WrenfieldScene", "LevelScene", "Boss1Scene", "MissingScene"}));
  EXPECT_EQ(SceneLoadManager::GetFirstLoadScene(), Data("WrenfieldScene"));
  EXPECT_EQ(Data("LevelScene")->startLocation, (Vec2{2, 2}));
  EXPECT_EQ(Data("nowhere"), nullptr);
  EXPECT_EQ(SceneLoadManager::GetCurrentScene(), nullptr);
}

// Everything of the arrival is done when its line is written, the wipe-out comes after it,
// and the first load had nothing to unload.
TEST_F(SceneLoad, TheHubArrivalResetsTheRunBeforeTheWipeOut) {
  auto* ui = UIManager::instance();
  // From here to StartARun, state that the hub arrival has to reset is put out of place, so that
  // no check below passes on a value that was right from the start.
  ui->finishMenu->PlayOpenFinshAnimation();
  ui->messageHandler->SendSyncMessages("旧消息");
  ui->blur = 1;
  SceneDirectorManager::instance()->isEnemyDirector = true;
  RandomRoomManager::statics().roomInfo = RandomRoomManager::instance()->roomInfoList.at(1);
  ItemManager::instance()->enemyItems = {{std::make_shared<ItemData>("某物品", "某物品", "", ItemRarity::White), 1}};
  StartARun();
  // Without this flag the test would pass if the arrival line were never written, since the checks
  // in the listener would not run.
  bool checked = false;
  // The listener runs inside the log call, so it sees the state at the moment of arrival. Checks
  // made after EnterHub could not tell whether a reset came before or after the wipe-out.
  world->log().AddListener([&](std::string_view line, LogType, std::string_view) {
    if (line != "到达场景: WrenfieldScene") return;
    checked = true;
    EXPECT_EQ(GameplayScenes(), std::vector<std::string>{"WrenfieldScene"});
    EXPECT_EQ(Count("WrenfieldScene Floor"), 1);
    EXPECT_EQ(ui->transitionMenu->exitMovieModes, 1);
    EXPECT_EQ(ui->transitionMenu->arrowEnds, 0) << "the wipe-out follows the arrival";
    EXPECT_FALSE(SceneDirectorManager::instance()->isEnemyDirector);
    EXPECT_FALSE(ui->finishMenu->isOpen);
    EXPECT_EQ(ui->hudHandler->questText, "暂时没有目标");
    EXPECT_FALSE(CoeffManager::statics().isStart);
    EXPECT_EQ(CoeffManager::statics().TimeInSeconds, 0);
    // The stage count goes back to 1, not to 0.
    EXPECT_EQ(CoeffManager::statics().StagesCompleted, 1);
    // The second room was set above, so the first one shows that the arrival went back to the
    // start of the list.
    EXPECT_EQ(RandomRoomManager::roomInfo()->id, "第一关");
    EXPECT_TRUE(ui->messageHandler->messages.empty());
    EXPECT_TRUE(ItemManager::instance()->enemyItems.empty());
    EXPECT_EQ(ui->blur, 0);
    ASSERT_NE(NetworkManager::GetMinePlayer(), nullptr);
    EXPECT_EQ(NetworkManager::GetMinePlayer()->Position(), (Vec3{1, 2, 0}));
  });
  EnterHub();
  EXPECT_TRUE(checked);
  EXPECT_EQ(ui->transitionMenu->arrowEnds, 1);
  EXPECT_FALSE(UIManager::GetIsUIMode());
  EXPECT_EQ(log->CountContaining("unload"), 0) << "the first load unloads nothing";
  EXPECT_FALSE(CameraManager::instance()->isFrontSightTrace) << "the hub leaves the camera alone";
}

TEST_F(SceneLoad, ALevelArrivalKeepsTheRunAndPointsTheCamera) {
  EnterHub();
  // The handle lets the test check after the change that this very object survived, and reads as
  // null if it was destroyed.
  const Handle<GameObject> character = NetworkManager::GetMinePlayer()->handle();
  StartARun();
  UIManager::instance()->hudHandler->questText = "击败首领";
  SceneLoadManager::OnLoadScene(Data("LevelScene"), true);
  // The request returns before the change is done: the old scene is still current, and the frames
  // run by Settle carry out the unload and the load.
  EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "WrenfieldScene") << "current until its unload is done";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameplayScenes(), std::vector<std::string>{"LevelScene"});
  EXPECT_EQ(Count("WrenfieldScene Floor"), 0);
  EXPECT_TRUE(CoeffManager::statics().isStart);
  EXPECT_EQ(CoeffManager::statics().TimeInSeconds, 42);
  EXPECT_EQ(CoeffManager::statics().StagesCompleted, 3);
  EXPECT_EQ(UIManager::instance()->hudHandler->questText, "击败首领");
  EXPECT_EQ(NetworkManager::GetMinePlayer(), character.Get()) << "the character is made again only in the hub";
  // The character is kept but moved to the start location in the level's record.
  EXPECT_EQ(character->Position(), (Vec3{2, 2, 0}));
  auto* camera = CameraManager::instance();
  EXPECT_TRUE(camera->isFrontSightTrace);
  EXPECT_TRUE(camera->traceTarget.IsNull());
  ASSERT_NE(camera->transposer.Get(), nullptr);
  EXPECT_EQ(camera->transposer->target, character) << "no target: the local character";
  // The view size is read 26 frames later, and to a tolerance, not at the moment of arrival.
  world->Tick(26);
  EXPECT_NEAR(camera->transposer->orthographicSize, 9, 1e-4);
}

// A second request during a change must not start a second change beside the first, which
// would load a scene twice: it waits as the one pending request and the latest wins, whether
// it comes during the unload (before anything is loaded) or during the load.
struct SecondRequest : SceneLoad, ::testing::WithParamInterface<int> {};

TEST_P(SecondRequest, WinsAndNothingLoadsTwice) {
  EnterHub();
  SceneLoadManager::OnLoadScene(Data("LevelScene"), false);
  world->Tick(GetParam());
  // If the first change were already over, the requests below would start an ordinary new one and
  // the test would prove nothing.
  ASSERT_TRUE(SceneLoadManager::instance()->isLoading());
  // The middle request names the scene already being loaded. It must neither cancel the waiting
  // Boss1Scene for good nor start a second load, and the last request replaces it.
  SceneLoadManager::OnLoadScene(Data("Boss1Scene"), false);
  SceneLoadManager::OnLoadScene(Data("LevelScene"), false);
  SceneLoadManager::OnLoadScene(Data("Boss1Scene"), false);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameplayScenes(), std::vector<std::string>{"Boss1Scene"});
  EXPECT_EQ(Count("Boss1Scene Floor"), 1);
  EXPECT_EQ(Count("LevelScene Floor"), 0);
  EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "Boss1Scene");
  EXPECT_EQ(Arrivals("LevelScene"), 0) << "a superseded scene gets no arrival";
  EXPECT_EQ(Arrivals("Boss1Scene"), 1);
  // The waiting request is used up by the change it started; if it stayed, the same scene would be
  // loaded again.
  EXPECT_FALSE(SceneLoadManager::instance()->pendingScene());
  // The position is Boss1Scene's start location, so the character was placed by the scene that
  // won.
  EXPECT_EQ(NetworkManager::GetMinePlayer()->Position(), (Vec3{3, 2, 0}));
}

// 0 and 1: the second request comes during the unload; 2: during the load of the first.
INSTANTIATE_TEST_SUITE_P(FramesBefore, SecondRequest, ::testing::Values(0, 1, 2));

TEST_F(SceneLoad, NullAndMissingScenesLeaveNothingHalfDone) {
  EnterHub();
  SceneLoadManager::OnLoadScene(nullptr, true);
  // An unknown id looks up to null, so this is a null request as well. Neither one starts a change
  // or touches the current scene.
  SceneLoadManager::OnLoadScene(Data("nowhere"), true);
  EXPECT_FALSE(SceneLoadManager::instance()->isLoading());
  EXPECT_EQ(SceneLoadManager::GetCurrentScene()->id, "WrenfieldScene");

  SceneLoadManager::OnLoadScene(Data("MissingScene"), false);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log->Count("[Scene] MissingScene did not load: no arrival"), 1);
  EXPECT_EQ(Arrivals("MissingScene"), 0);
  // The hub is unloaded before the load fails, so afterwards there is no current scene and no
  // gameplay scene to fall back on.
  EXPECT_EQ(SceneLoadManager::GetCurrentScene(), nullptr);
  EXPECT_TRUE(GameplayScenes().empty());
  EXPECT_FALSE(UIManager::GetIsUIMode()) << "the screen is uncovered all the same";
  // The failed change must have ended its loading state, or this request would wait behind it and
  // LevelScene would not load.
  SceneLoadManager::OnLoadScene(Data("LevelScene"), false);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameplayScenes(), std::vector<std::string>{"LevelScene"});
}

}  // namespace
