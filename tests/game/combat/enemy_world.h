#pragma once
// The game as it starts, offline with its "TestHero", moved onto a small tile map built for the
// enemy tests, with a path graph over it and enemies taken from the pool as the director does.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bt/behavior_tree.h"
#include "engine/bt/behavior_tree_service.h"
#include "engine/bt/tree_instance.h"
#include "engine/core/world.h"
#include "engine/nav/grid_graph.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_collider_2d.h"
#include "game/combat/entity.h"
#include "game/core/network_manager.h"
#include "game/run/scene_director_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace enemy_test {

/// A path graph of `width` × `height` cells around `center`, scanned as the level builder does.
inline void AddGraph(engine::World& world, engine::Vec2 center, int width, int height) {
  engine::GameObject& graph = world.CreateObject("Graph");
  graph.SetActive(false);
  auto& g = graph.AddComponent<engine::nav::GridGraph>();
  g.center = center;
  g.width = width;
  g.height = height;
  graph.SetActive(true);
}

struct EnemyWorld : ::testing::Test {
  testing_support::TempAssets data;
  std::unique_ptr<engine::World> world;
  engine::GameObject* hero = nullptr;
  engine::GameObject* level = nullptr;

  void SetUp() override {
    world = game_testing::MakeGameWorld(data.root());
    game::NetworkManager::StartOfflineMode();
    ASSERT_TRUE(game_testing::SettleScenes(*world));
    hero = game::NetworkManager::GetMinePlayer();
    ASSERT_NE(hero, nullptr);
  }

  /// Rows top to bottom, the last row at y = `bottom`, x from `left`: '#' ground, '=' one-way
  /// platform. The map is a ground tile map of the director, far from the hub.
  void Map(const std::vector<std::string>& rows, int left = 1000, int bottom = 0) {
    level = &world->CreateObject("Level");
    level->SetLayer(world->layers().NameToLayer("Ground"));
    auto& tiles = level->AddComponent<engine::tilemap::Tilemap>();
    tiles.map.AddLayer("Ground", engine::tilemap::TileLayerKind::Solid);
    tiles.map.AddLayer("Platforms", engine::tilemap::TileLayerKind::Platform);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t x = 0; x < rows[r].size(); ++x) {
        const engine::tilemap::Cell c{left + static_cast<int>(x), bottom + static_cast<int>(rows.size() - 1 - r)};
        if (rows[r][x] == '#') tiles.map.Set("Ground", c, 1);
        if (rows[r][x] == '=') tiles.map.Set("Platforms", c, 1);
      }
    level->AddComponent<engine::tilemap::TilemapCollider2D>();
    game::SceneDirectorManager::GroundTileMap().push_back(tiles.HandleAs<engine::tilemap::Tilemap>());
    AddGraph(*world, {left + rows.front().size() / 2.0f, bottom + rows.size() / 2.0f},
             static_cast<int>(rows.front().size()) + 4, static_cast<int>(rows.size()) + 4);
    world->Tick();
  }

  /// Puts a body's feet at `at`, at rest.
  static void Place(engine::GameObject& o, engine::Vec2 at) {
    auto& body = o.Get<engine::physics::Rigidbody2D>();
    body.Teleport(at);
    body.SetVelocity({});
  }

  /// An enemy from the network pool, placed and initialized as the director spawns one.
  engine::GameObject& Spawn(const std::string& name, engine::Vec2 at) {
    engine::GameObject* enemy = game::NetworkManager::GetNetworkObject("Entity/Enemy/" + name);
    EXPECT_NE(enemy, nullptr) << name;
    Place(*enemy, at);
    enemy->Get<game::Entity>().Initialize({at.x, at.y, 0});
    return *enemy;
  }

  /// A tree built from `json` that runs on `enemy` in place of its authored one, whose
  /// component stays as the tasks' owner but no longer ticks. The test ticks it with `Step`.
  std::unique_ptr<engine::bt::TreeInstance> OwnTree(engine::GameObject& enemy, const std::string& json) {
    auto& tree = enemy.Get<engine::bt::BehaviorTree>();
    tree.SetEnabled(false);
    auto& service = *engine::bt::BehaviorTreeService::Find(*world);
    auto loaded = engine::bt::TreeInstance::Load(nlohmann::ordered_json::parse(json), "test tree", service.taskTypes(),
                                                 world->registry());
    return loaded->Copy(world->registry(), tree.HandleAs<engine::bt::BehaviorTree>());
  }
  /// One frame, then one tick of `tree`.
  void Step(engine::bt::TreeInstance& tree) {
    world->Tick();
    tree.root().Tick();
  }
  static engine::GameObject* Target(engine::bt::TreeInstance& tree) {
    auto* t = tree.variables().Find<engine::Handle<engine::GameObject>>("Target");
    return t ? t->Get() : nullptr;
  }
};

/// A tree of one task whose "target" is the shared "Target"; `fields` go on the task.
inline std::string OneTask(const std::string& type, const std::string& fields = "") {
  return R"({"variables": [{"name": "Target", "type": "GameObject"}], "root": {"type": ")" + type +
         R"(", "target": {"shared": "Target"})" + (fields.empty() ? "" : ", " + fields) + "}}";
}

}  // namespace enemy_test
