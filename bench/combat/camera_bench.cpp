// Speed of the follow camera's work for the local character in the started game.
#include <benchmark/benchmark.h>

#include <filesystem>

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
#include "game/core/camera_manager.h"
#include "game/core/core_managers.h"
#include "game/core/network_manager.h"
#include "game/core/tag_layer_mask_manager.h"

namespace {

using namespace engine;

constexpr int kGroundLayer = 8;

// One physics step that runs both the ground rays and the look-ahead (the busiest step, at most
// one in five), then the frame's follow-camera update. The character stands on a floor beside a
// few more ground boxes and a ceiling, aiming up and to the right.
void BM_FollowCameraStep(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "camera-bench-data";
  World world(WorldOptions{.dataDir = data, .logToStderr = false});
  world.MakeCurrent();
  world.AddService<input::InputService>(false);
  world.AddService<audio::AudioService>(false);
  render::RegisterRenderTypes(world.registry());
  audio::RegisterAudioTypes(world.registry());
  game::AddCoreManagers(world);
  game::AddGameManagers(world);
  if (!game::TagLayerMaskManager::instance()) {
    world.CreateObject("TagLayerMaskManager").AddComponent<game::TagLayerMaskManager>().layerGround =
        physics::LayerBit(kGroundLayer);
  }
  game::NetworkManager::StartOfflineMode();
  world.Tick(30);
  GameObject* mine = game::NetworkManager::GetMinePlayer();
  if (!mine) {
    state.SkipWithError("no local character");
    return;
  }
  mine->Get<physics::Rigidbody2D>().Teleport({100, 0});
  auto box = [&](Vec2 at, Vec2 size) {
    GameObject& o = world.CreateObject("Box");
    o.SetLayer(kGroundLayer);
    o.SetTag("Ground");
    o.SetPosition(at);
    o.AddComponent<physics::BoxCollider2D>().SetSize(size);
  };
  box({100, -1.4f}, {20, 1});
  box({100, 5.8f}, {20, 1});
  for (int i = 0; i < 8; ++i) box({92.0f + 2 * i, -3.0f - i * 0.2f}, {1, 1});
  world.Tick(30);
  auto* camera = game::CameraManager::instance();
  auto* framing = camera->transposer.Get();
  GameObject& ui = world.CreateObject("@UI");
  GameObject& canvas = world.CreateObject("FrontSight Canvas", &ui);
  GameObject& sight = world.CreateObject("FrontSight", &canvas);
  const Vec2 screen =
      render::SteadyView(*game::CameraManager::GetMainCamera()).WorldToScreenPoint(mine->Position().xy() + Vec2{6, 5});
  sight.SetPosition({screen.x, screen.y, 0});
  game::CameraManager::SetIsFrontSightTrace(true);

  for (auto _ : state) {
    camera->offsetUpdateTimer = 0.5f;
    camera->offsetFrontSightTimer = 0.1f;
    camera->FixedUpdate();
    framing->LateUpdate();
    benchmark::DoNotOptimize(framing->framingOffset);
  }
  state.counters["offsetY"] = camera->offset.y;
}
BENCHMARK(BM_FollowCameraStep);

}  // namespace
