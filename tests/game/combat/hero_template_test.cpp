// The shipped character as the game makes it: spawned by the arrival in the hub, hit, killed,
// and seen by the other client in co-op.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "game/combat/damage_info.h"
#include "game/combat/damage_manager.h"
#include "game/combat/entity.h"
#include "game/combat/modified_stats_handler.h"
#include "game/combat/player_move_controller.h"
#include "game/core/network_manager.h"
#include "game/run/characters_manager.h"
#include "game/run/coeff_manager.h"
#include "tests/engine/core/temp_assets.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/core_world.h"
#include "tests/game/core/game_world.h"
#include "tests/server/net_test_support.h"

using namespace engine;
using game::CharactersManager;
using game::DamageInfo;
using game::DamageManager;
using game::Entity;
using game::NetworkManager;

namespace {

DamageInfo Hit(GameObject& from, GameObject& to, float damage) {
  DamageInfo hit(from.handle(), to.handle());
  hit.damage = damage;
  hit.damageComputeInfo.emplace();
  return hit;
}

// Offline, as the game starts: the character the hub's arrival spawned is a player to the
// damage path, with no stand-in.
TEST(ShippedCharacter, AHitMarksThePlayerAndALethalOneRunsItsDeath) {
  testing_support::TempAssets data;
  auto world = game_testing::MakeGameWorld(data.root());
  GameObject* hero = game_testing::StartInHub(*world);
  GameObject* enemy = NetworkManager::GetNetworkObject("Entity/Enemy/TestEnemy");
  ASSERT_TRUE(hero && enemy);
  EXPECT_EQ(hero->name(), "TestHero(Clone)");
  ASSERT_NE(hero->TryGet<game::PlayerMoveController>(), nullptr);
  world->Tick();

  DamageManager::instance()->SubmitDamage(Hit(*enemy, *hero, 7));
  EXPECT_NE(hero->Get<game::ModifiedStatsHandler>().FindModifiedStats("受击无敌帧"), nullptr);
  EXPECT_EQ(combat_test::SheetRow("受到伤害"), 7);

  world->Tick(30);  // past the hit's invincibility
  ASSERT_EQ(hero->Get<game::ModifiedStatsHandler>().FindModifiedStats("受击无敌帧"), nullptr);
  DamageManager::instance()->SubmitDamage(Hit(*enemy, *hero, 1e6f));
  EXPECT_EQ(CharactersManager::GetPlayerDeath(), CharactersManager::PlayerDeath::Death);
  EXPECT_FALSE(hero->activeSelf());
}

// Two started games in one room: each lists the other's character as a player, counts two
// players, and a kill by the host pays the guest's character its share.
TEST(ShippedCharacterCoop, TheOtherCharacterIsAPlayerAndAKillPaysBoth) {
  roomservice::testing::ServerThread server;
  testing_support::TempAssets hostData, guestData;
  auto host = game_testing::StartOnline(hostData.root(), "host", server.port());
  auto guest = game_testing::StartOnline(guestData.root(), "guest", server.port());
  ASSERT_TRUE(game_testing::HostAndJoin(*host, *guest, "heroes"));
  for (auto* w : {host.get(), guest.get()}) {
    ASSERT_TRUE(w->TickUntil(
        [](World&) {
          const auto players = NetworkManager::GetPlayers();
          return players.size() == 1 && players.front()->name().starts_with("TestHero") &&
                 game::CoeffManager::PlayerCount() == 2 && !game::SceneLoadManager::instance()->isLoading();
        },
        "the other's character listed and two players counted"));
  }

  float guestExpBefore = 0;
  guest->Do([&](World&) { guestExpBefore = NetworkManager::GetMinePlayer()->Get<Entity>().entityLevel.exp; });
  float hostExpBefore = 0;
  host->Do([&](World&) {
    GameObject* hero = NetworkManager::GetMinePlayer();
    GameObject* enemy = NetworkManager::GetNetworkObject("Entity/Enemy/TestEnemy");
    ASSERT_TRUE(hero && enemy);
    Entity& e = enemy->Get<Entity>();
    e.groupStats.entityStats.value = 4;
    e.groupStats.currentStats.hp = 1;
    hostExpBefore = hero->Get<Entity>().entityLevel.exp;
    DamageManager::instance()->SubmitDamage(Hit(*hero, *enemy, 5));
    EXPECT_FALSE(enemy->activeSelf()) << "killed";
    EXPECT_GT(hero->Get<Entity>().entityLevel.exp, hostExpBefore) << "the killer's and its own share";
  });
  EXPECT_TRUE(guest->TickUntil(
      [&](World&) { return NetworkManager::GetMinePlayer()->Get<Entity>().entityLevel.exp > guestExpBefore; },
      "the guest's share"));
}

}  // namespace
