#pragma once
// The game as it starts, offline in the hub, for bullets and areas: the character is moved to
// (100, 0) over a floor whose top is at y -0.5, and shots go off from x 110 on, away from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/buff_handler.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/network_manager.h"
#include "game/core/scene_load_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/core/game_world.h"

namespace combat_test {

struct ShotWorld : ::testing::Test {
  static constexpr int kGroundLayer = 8;
  static constexpr int kEntityLayer = 9;

  testing_support::TempAssets data;
  std::unique_ptr<engine::World> world;
  engine::GameObject* hero = nullptr;
  std::vector<std::string> hooks;

  void SetUp() override {
    world = game_testing::MakeGameWorld(data.root());
    game::NetworkManager::StartOfflineMode();
    for (int i = 0; i < 30 && (game::SceneLoadManager::instance()->isLoading() || !game::NetworkManager::GetMinePlayer());
         ++i)
      world->Tick();
    hero = game::NetworkManager::GetMinePlayer();
    ASSERT_NE(hero, nullptr);
    hero->Get<engine::physics::Rigidbody2D>().Teleport({100, 0});
    Box({110, -1}, {60, 1});
  }

  engine::GameObject& Box(engine::Vec2 centre, engine::Vec2 size) {
    engine::GameObject& box = world->CreateObject("Ground");
    box.SetLayer(kGroundLayer);
    box.SetTag("Ground");
    box.SetPosition({centre.x, centre.y, 0});
    box.AddComponent<engine::physics::BoxCollider2D>().SetSize(size);
    engine::physics::Physics2D::SyncTransforms();
    return box;
  }
  // A target `width` wide and 1 high at `at`, with 1000 hp once the next frame has started it.
  game::Entity& Target(const std::string& name, engine::Vec2 at, game::FactionsType faction = game::FactionsType::Hostile,
                       float width = 0.6f) {
    engine::GameObject& o = world->CreateObject(name);
    o.SetTag("Entity");
    o.SetLayer(kEntityLayer);
    o.SetPosition({at.x, at.y, 0});
    o.AddComponent<engine::physics::BoxCollider2D>().SetSize({width, 1});
    o.AddComponent<game::BuffHandler>();
    o.AddComponent<game::ModifiedStatsHandler>();
    auto& e = o.AddComponent<game::Entity>();
    e.entityName = name;
    e.factionsType = faction;
    e.groupStats.baseStats.maxHp = 1000;
    engine::physics::Physics2D::SyncTransforms();
    return e;
  }
  static void MoveTo(engine::GameObject& o, engine::Vec2 at) {
    o.SetPosition({at.x, at.y, 0});
    engine::physics::Physics2D::SyncTransforms();
  }
  static float Hp(const game::Entity& e) { return e.groupStats.currentStats.hp; }
  int Count(const std::string& line) const { return int(std::count(hooks.begin(), hooks.end(), line)); }
};

}  // namespace combat_test
