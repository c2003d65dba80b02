// Speed of the local character's movement in the started game.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "game/combat/player_move_controller.h"
#include "game/core/network_manager.h"
#include "tests/game/core/game_world.h"

namespace {

using namespace engine;

constexpr int kGroundLayer = 8;

// One frame's update (timers, input, ground box, slope rays, jump check, gravity) and one
// physics-step run (ground ray and force) of the character running right at the foot of a 30
// degree slope on a tile floor.
void BM_PlayerMoveFrameAndStep(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "player-move-bench-data";
  auto started = game_testing::MakeGameWorld(data);
  World& world = *started;
  game::NetworkManager::StartOfflineMode();
  world.Tick(30);
  GameObject* mine = game::NetworkManager::GetMinePlayer();
  auto* move = mine ? mine->TryGet<game::PlayerMoveController>() : nullptr;
  if (!move) {
    state.SkipWithError("no local character with its movement");
    return;
  }
  GameObject& level = world.CreateObject("Level");
  level.SetLayer(kGroundLayer);
  auto& tiles = level.AddComponent<tilemap::Tilemap>();
  tiles.map.AddLayer("Middle");
  tiles.map.BoxFill("Middle", {180, -3}, {220, -1}, 1);
  level.AddComponent<tilemap::TilemapCollider2D>();
  GameObject& slope = world.CreateObject("Slope");
  slope.SetLayer(kGroundLayer);
  slope.SetPosition({200.3f, 0, 0});
  slope.AddComponent<physics::PolygonCollider2D>().SetPoints({{0, 0}, {4, 0}, {4, 2.31f}});
  mine->Get<physics::Rigidbody2D>().Teleport({200, 0.95f});
  world.FindService<input::InputService>()->devices().Inject("<Keyboard>/d", 1);
  world.Tick(10);
  for (auto _ : state) {
    move->Update();
    move->FixedUpdate();
    // No physics step runs here: undo the impulses so that every pass takes the same branches.
    mine->Get<physics::Rigidbody2D>().SetVelocity({});
  }
}
BENCHMARK(BM_PlayerMoveFrameAndStep);

}  // namespace
