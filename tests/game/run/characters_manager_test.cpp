#include <gtest/gtest.h>

#include "game/combat/combat_types.h"
#include "game/combat/entity.h"
#include "game/run/characters_manager.h"
#include "tests/game/core/core_world.h"

namespace {

struct CharactersManagerTest : game_testing::CoreWorldTest {
  void SetUp() override {
    CoreWorldTest::SetUp();
    assets.Write("Character/Tessaly.json", R"({"name": "Tessaly", "tag": "Entity",
      "components": [{"type": "UUID"}, {"type": "Entity", "fields": {"entityName": "Tessaly"}}, {"type": "TestPlayerMove"}]})");
    game::RegisterCombatTypes(world->registry());
    game::RegisterCombatRemoteCalls(game::NetworkServiceOf(*world));
  }
};

TEST_F(CharactersManagerTest, TheNewCharacterCarriesTheProfileName) {
  game::NetworkManager::instance()->profileId = "alice";
  game::NetworkManager::StartOfflineMode();
  for (int i = 0; i < 20 && log->Count("重新生成角色") < 2; ++i) world->Tick();
  engine::GameObject* mine = game::NetworkManager::GetMinePlayer();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Get<game::Entity>().entityName, "alice");
}

TEST_F(CharactersManagerTest, AChoiceTheTableLacksSpawnsItsFirstRowAndSaysSo) {
  game::CharactersManager::instance()->characterInfos = {{game::CharacterType::Tessaly, "Tessaly"}};
  game::CharactersManager::SetCurCharacterType(game::CharacterType::Penlo);
  EXPECT_EQ(game::CharactersManager::GetCharacter(game::CharacterType::Penlo), nullptr);
  ASSERT_NE(game::CharactersManager::GetCharacter(game::CharacterType::Tessaly), nullptr);
  game::NetworkManager::StartOfflineMode();
  for (int i = 0; i < 20 && !game::NetworkManager::GetMinePlayer(); ++i) world->Tick();
  engine::GameObject* mine = game::NetworkManager::GetMinePlayer();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->name(), "Tessaly(Clone)");
  EXPECT_GE(log->Count("[Characters] no character of type 2; spawning Tessaly"), 1);
}

}  // namespace
