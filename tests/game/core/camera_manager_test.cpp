#include "game/core/camera_manager.h"
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera_view.h"
#include "engine/render/follow_camera.h"
#include "engine/render/main_camera.h"
#include "engine/render/render_service.h"
#include "game/core/auto_trace_camera.h"
#include "game/core/core_managers.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "game/core/tag_layer_mask_manager.h"
#include "game/run/characters_manager.h"
#include "tests/engine/core/fixture_assets.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/core_world.h"

using namespace engine;
using namespace game;
using engine::render::FollowCamera;

namespace {

// The layer the authored ground goes on.
constexpr int kGroundLayer = 8;

// The game as it starts, offline in the hub with its "TestHero" spawned by ReloadCharacter; the
// character is moved far from the hub's floor, where each test builds what it needs.
struct CameraWorld : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<World> world;
  std::unique_ptr<game_testing::LogLines> log;
  CameraManager* camera = nullptr;
  GameObject* mine = nullptr;

  void SetUp() override {
    world = std::make_unique<World>(WorldOptions{.assetsOverlay = testing_support::FixtureAssetsRoot(), .dataDir = data.root(), .logToStderr = false});
    world->MakeCurrent();
    log = std::make_unique<game_testing::LogLines>(*world);
    world->AddService<input::InputService>(false);
    world->AddService<audio::AudioService>(false);
    render::RegisterRenderTypes(world->registry());
    audio::RegisterAudioTypes(world->registry());
    world->registry().Component<game_testing::TestPlayerMove>("TestPlayerMove");
    AddCoreManagers(*world);
    AddGameManagers(*world);
    if (!TagLayerMaskManager::instance()) {
      world->CreateObject("TagLayerMaskManager").AddComponent<TagLayerMaskManager>().layerGround =
          physics::LayerBit(kGroundLayer);
    }
    NetworkManager::StartOfflineMode();
    for (int i = 0; i < 30 && (SceneLoadManager::instance()->isLoading() || !NetworkManager::GetMinePlayer()); ++i) {
      world->Tick();
    }
    camera = CameraManager::instance();
    mine = NetworkManager::GetMinePlayer();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(camera->transposer.Get(), nullptr);
    Place({100, 0});
  }

  FollowCamera& Framing() { return *camera->transposer.Get(); }
  void Place(Vec2 at) {
    mine->Get<physics::Rigidbody2D>().Teleport(at);
    mine->Get<physics::Rigidbody2D>().SetVelocity({});
  }
  // A static box `size` wide and high centred at `centre`, on the ground layer.
  GameObject& Box(Vec2 centre, Vec2 size, bool groundTag = true) {
    GameObject& box = world->CreateObject("Box");
    box.SetLayer(kGroundLayer);
    if (groundTag) box.SetTag("Ground");
    box.SetPosition(centre);
    box.AddComponent<physics::BoxCollider2D>().SetSize(size);
    physics::Physics2D::SyncTransforms();
    return box;
  }
  // The front sight the UI hub keeps: a screen point on "@UI/FrontSight Canvas/FrontSight".
  GameObject& Sight() { return *UIManager::GetFrontSight(); }
  void AimAt(Vec2 worldPoint) {
    const Vec2 screen = render::SteadyView(*CameraManager::GetMainCamera()).WorldToScreenPoint(worldPoint);
    Sight().SetPosition({screen.x, screen.y, 0});
  }
};

// The character at (100, 0); the ground's top and a ceiling's underside placed relative to it.
TEST_F(CameraWorld, TheGroundOffsetRisesNearTheGroundAndStaysUnderACeiling) {
  const struct {
    const char* what;
    float groundTop;  // below the character; 0: no ground
    bool tagged;
    float ceilingBottom;  // above the character; 0: none
    float expected;
  } cases[] = {
      {"one unit above the ground", -1, true, 0, 2},
      {"standing on the ground", 0, true, 0, 3},
      {"half a unit above", -0.5f, true, 0, 2.5f},
      {"nothing within 5 below", -5, true, 0, 2},
      {"ground without the tag", 0, false, 0, 2},
      {"a ceiling 5.5 above", 0, true, 5.5f, 2},
      {"a ceiling 6.5 above is out of reach", 0, true, 6.5f, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GameObject*> built;
    if (c.groundTop != 0 || c.tagged) built.push_back(&Box({100, c.groundTop - 0.5f}, {4, 1}, c.tagged));
    if (c.ceilingBottom != 0) built.push_back(&Box({100, c.ceilingBottom + 0.5f}, {4, 1}));
    Place({100, 0});
    camera->CameraOffsetUpdate();
    EXPECT_NEAR(camera->offset.y, c.expected, 1e-4f);
    for (GameObject* o : built) world->Destroy(*o);
    world->Tick();
  }
}

// The look-ahead starts 2 above the character and runs toward the sight, 5 longer than the
// way there, at most 20, over 3.
TEST_F(CameraWorld, TheLookAheadLeadsTowardTheFrontSight) {
  const Vec2 p = mine->Position().xy();
  const struct {
    const char* what;
    Vec2 sight;
    Vec2 expected;
  } cases[] = {
      {"at the character: straight down", p, {0, -7.0f / 3}},
      {"exactly 2 above: none", p + Vec2{0, 2}, {0, 0}},
      {"6 to the right of the start", p + Vec2{6, 2}, {11.0f / 3, 0}},
      {"far away: at most 20/3", p + Vec2{-40, 2}, {-20.0f / 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AimAt(c.sight);
    camera->CameraFrontSightMoveUpdate();
    EXPECT_NEAR(camera->offsetFrontSight.x, c.expected.x, 2e-3f);
    EXPECT_NEAR(camera->offsetFrontSight.y, c.expected.y, 2e-3f);
  }
  EXPECT_EQ(camera->moveSpeed, 0.08f);
}

// Ground offset every 0.5 s and look-ahead every 0.1 s of physics steps while leading; while not
// leading, both offsets go to zero on the 0.1 s beat and the ground is never looked at.
TEST_F(CameraWorld, TheOffsetsFollowTheirTwoCadences) {
  Box({100, -1.4f}, {4, 1});
  world->Tick(30);  // the character lands and stands still
  AimAt(mine->Position().xy() + Vec2{6, 2});
  CameraManager::SetIsFrontSightTrace(true);
  camera->offsetUpdateTimer = camera->offsetFrontSightTimer = 0;
  constexpr Vec2 kUnset{-99, -99};
  std::vector<int> groundSteps, lookSteps;
  for (int step = 1; step <= 60; ++step) {
    camera->offset = camera->offsetFrontSight = kUnset;
    world->Tick();
    if (camera->offset != kUnset) groundSteps.push_back(step);
    if (camera->offsetFrontSight != kUnset) lookSteps.push_back(step);
  }
  EXPECT_EQ(groundSteps, (std::vector<int>{25, 50}));
  EXPECT_EQ(lookSteps, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));

  CameraManager::SetIsFrontSightTrace(false);
  camera->offset = camera->offsetFrontSight = kUnset;
  world->Tick(5);
  EXPECT_EQ(camera->offset, Vec2{});
  EXPECT_EQ(camera->offsetFrontSight, Vec2{});
  camera->offset = kUnset;
  world->Tick(20);
  EXPECT_EQ(camera->offset, Vec2{}) << "zeroed again, never raised by the ground";
}

// An object that traces itself: the camera stops leading at once, the offsets are zero within
// 0.1 s, the framing eases back onto the object and the size reaches 9 in 0.5 s.
TEST_F(CameraWorld, AutoTraceCameraFollowsItsObjectWithoutOffsets) {
  Box({100, -1.4f}, {4, 1});
  AimAt(mine->Position().xy() + Vec2{6, 2});
  CameraManager::SetIsFrontSightTrace(true);
  world->Tick(30);
  ASSERT_GT(Framing().framingOffset.xy().Length(), 0.5f) << "led toward the sight first";
  Framing().orthographicSize = 5;

  GameObject& point = world->CreateObject("Boss Point");
  point.SetPosition({120, 3, 0});
  point.AddComponent<AutoTraceCamera>();
  world->Tick(5);
  EXPECT_FALSE(CameraManager::IsFrontSightTrace());
  EXPECT_EQ(Framing().target, point.handle());
  EXPECT_EQ(camera->offset, Vec2{});
  EXPECT_EQ(camera->offsetFrontSight, Vec2{});
  world->Tick(150);
  EXPECT_LT(Framing().framingOffset.Length(), 0.01f);
  EXPECT_NEAR(CameraManager::GetTraceCamera()->Position().x, 120, 0.02f);
  EXPECT_NEAR(CameraManager::GetMainCamera()->orthographicSize, 9, 1e-4f);

  world->Destroy(point);
  world->Tick(2);
  EXPECT_EQ(Framing().target, mine->handle()) << "a target gone means the local character";
}

// Down, holding the primary skill button: the next other player in list order, at most every
// 0.5 s; a list that shrank under the index wraps to its first player.
TEST_F(CameraWorld, SpectatingMovesOnInListOrderAtMostEveryHalfSecond) {
  std::vector<GameObject*> others;
  for (const char* name : {"A", "B", "C"}) {
    GameObject& o = world->CreateObject(name);
    o.SetTag("Entity");
    o.AddComponent<game_testing::TestPlayerMove>();
    others.push_back(&o);
  }
  ASSERT_EQ(NetworkManager::GetPlayers(), others);
  CharactersManager::MinePlayerDeath();
  ASSERT_EQ(CharactersManager::GetPlayerDeath(), CharactersManager::PlayerDeath::Death);
  CameraManager::SetIsFrontSightTrace(true);

  world->FindService<input::InputService>()->devices().Inject("<Mouse>/leftButton", 1);
  std::vector<std::pair<int, std::string>> watched;
  Handle<GameObject> last;
  for (int frame = 0; frame < 60; ++frame) {
    world->Tick();
    if (Framing().target != last) {
      last = Framing().target;
      watched.emplace_back(frame, last->name());
    }
  }
  ASSERT_EQ(watched.size(), 3u);
  EXPECT_EQ(watched[0].second, "B");
  EXPECT_EQ(watched[1].second, "C");
  EXPECT_EQ(watched[2].second, "A");
  for (std::size_t i = 1; i < watched.size(); ++i) {
    EXPECT_GE(watched[i].first - watched[i - 1].first, 25) << "0.5 s apart";
    EXPECT_LE(watched[i].first - watched[i - 1].first, 26);
  }
  EXPECT_FALSE(CameraManager::IsFrontSightTrace());

  camera->ToggleObservePlayer();
  camera->ToggleObservePlayer();  // watching C, index 2
  world->Destroy(*others[1]);
  world->Destroy(*others[2]);
  world->Tick();
  camera->ToggleObservePlayer();
  EXPECT_EQ(camera->observeIndex, 0);
  EXPECT_EQ(Framing().target, others[0]->handle()) << "with one other player it stays on that player";
}

// An event-5 impulse: it shakes only the rendered view and rests again; a peer's values are
// bounded, and an unknown shape is dropped with one line.
TEST_F(CameraWorld, AnEventImpulseShakesTheViewBoundedAndThenRests) {
  Box({100, -1.4f}, {4, 1});
  world->Tick(200);  // landed, the camera settled on the character
  const Vec3 still = CameraManager::GetTraceCamera()->Position();
  auto& source = CameraManager::GetTraceCamera()->Get<render::CameraImpulseSource>();
  const Vec3 at = mine->Position();

  NetworkManager::SyncCreateCameraImpulse(at, 5, 9, 0.3f, 1, {0, 1, 0});
  world->Tick();
  EXPECT_EQ(source.activeCount(), 0u);
  EXPECT_EQ(log->CountContaining("impulse shape 9"), 1);

  NetworkManager::SyncCreateCameraImpulse(at, 5, 3, 1e6f, 1e6f, {0, 1e6f, 0});
  world->Tick();
  ASSERT_EQ(source.activeCount(), 1u);
  EXPECT_EQ(source.definition.duration, CameraManager::kMaxImpulseTime);
  EXPECT_NEAR(source.defaultVelocity.Length(), CameraManager::kMaxImpulseVelocity, 1e-3f);
  world->Tick(15 * 50);
  EXPECT_EQ(source.activeCount(), 0u);

  NetworkManager::SyncCreateCameraImpulse(at, 5, 1, 0.3f, 2, {0.5f, 0, 0});
  world->Tick();
  auto* main = CameraManager::GetMainCamera();
  float largest = 0;
  for (int frame = 0; frame < 40; ++frame) {
    largest = std::max(largest, main->viewOffset.Length());
    ASSERT_LT((CameraManager::GetTraceCamera()->Position() - still).Length(), 1e-4f) << "frame " << frame;
    ASSERT_EQ(main->gameObject().Position(), CameraManager::GetTraceCamera()->Position());
    world->Tick();
  }
  EXPECT_GT(largest, 0.5f);
  EXPECT_LE(largest, 1.0f);
  EXPECT_EQ(main->viewOffset, Vec2{});
}

}  // namespace
