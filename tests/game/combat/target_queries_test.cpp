/*
 * Checks the target queries in two ways: straight calls to EntityCommand and PlayerCommand, then
 * commands by name through a console CommandSystem. Both fixtures share one setting, a local hero
 * at x = 0 and entities at chosen x positions, so distances can be read off the numbers. An empty
 * target handle stands for the local player, so SetMinePlayer has to run before a query does. The
 * last test needs real scene loading and builds a full game world instead.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "console/command_catalog.h"
#include "console/command_system.h"
#include "engine/physics/box_collider_2d.h"
#include "game/combat/combat_commands.h"
#include "game/combat/entity_command.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/combat/player_command.h"
#include "game/combat/scene_command.h"
#include "game/core/network_manager.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/game_world.h"

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Handle;
using game::Entity;
using game::EntityCommand;
using game::FactionsType;
using game::PlayerCommand;

namespace {

// A local hero at the origin and entities placed along x; each may carry a box collider and be
// a player character.
struct TargetQueriesTest : ::testing::Test {
  CombatWorld cw;
  bool offline = combat_test::RecordDamageNumbers(cw);
  bool managed = (combat_test::AddManagers(cw), true);
  Entity& hero = Make("Hero", 0, FactionsType::Friendly, true, true);
  bool mine = (game::NetworkManager::SetMinePlayer(&hero.gameObject()), true);

  // box and player are two traits the queries filter on: without a collider an entity is no
  // candidate for the enemy queries, and TestPlayer is what makes it count as a player.
  Entity& Make(const std::string& name, float x, FactionsType faction, bool box = true, bool player = false) {
    Entity& e = cw.MakeEntity(name, 100, false);
    e.factionsType = faction;
    e.gameObject().SetPosition({x, 0, 0});
    if (box) e.gameObject().AddComponent<engine::physics::BoxCollider2D>();
    if (player) e.gameObject().AddComponent<combat_test::TestPlayer>();
    return e;
  }
  static Handle<GameObject> H(Entity& e) { return e.gameObject().handle(); }
};

TEST_F(TargetQueriesTest, NearestOfAFactionKeepsTheBoundAndSkipsTheTarget) {
  Entity& far = Make("Far", 120, FactionsType::Hostile);
  // Entities are added one at a time, so each new answer can only come from the latest one. From
  // the hero at 0, Far is 120 away and out of reach.
  EXPECT_FALSE(EntityCommand::GetNearEnemyTarget({}, FactionsType::Hostile, 100)) << "only an enemy past the bound";
  Entity& edge = Make("Edge", 100, FactionsType::Hostile);
  EXPECT_EQ(EntityCommand::GetNearEnemyTarget({}, FactionsType::Hostile, 100), H(edge)) << "exactly the bound stays";
  Entity& near = Make("Near", 30, FactionsType::Hostile);
  Make("Boxless", 5, FactionsType::Hostile, false);
  // Shares Near's spot: with the hero as origin the tie goes to Near, and with Near as origin only
  // Near itself is left out.
  Entity& twin = Make("Twin", 30, FactionsType::Hostile);

  const struct {
    Handle<GameObject> target;
    FactionsType faction;
    float distance;
    Handle<GameObject> expected;
  } cases[] = {
      {{}, FactionsType::Hostile, 100, H(near)},          // the boxless one is closer but no candidate
      {H(near), FactionsType::Hostile, 100, H(twin)},     // not itself, but another at the same spot
      {H(far), FactionsType::Hostile, 10, {}},            // bound from the target, not from the hero
      {H(near), FactionsType::Friendly, 100, H(hero)},    // players count as any entity
      {{}, FactionsType::Friendly, 100, {}},              // the hero excludes itself
      {H(edge), FactionsType::Hostile, 0.5f, {}},
  };
  // Distances run from the given target: from Far at 120 the closest hostile is Edge, 20 away,
  // which a bound of 10 rejects. In the last case the same 20 meets a bound of 0.5.
  for (const auto& c : cases)
    EXPECT_EQ(EntityCommand::GetNearEnemyTarget(c.target, c.faction, c.distance), c.expected)
        << "distance " << c.distance;
}

TEST_F(TargetQueriesTest, NearestEnemyFiltersNamePlayersAndBoxesButNotFaction) {
  Entity& boss = Make("BossA", 40, FactionsType::Hostile);
  Entity& ally = Make("Ally", 20, FactionsType::Friendly);
  Make("Ghost", 10, FactionsType::Hostile, false);
  Make("Other", 15, FactionsType::Friendly, true, true);

  // Seen from the hero, Ghost at 10 has no box and Other at 15 is a player, so Ally at 20 wins
  // although it is friendly.
  EXPECT_EQ(EntityCommand::GetNearEnemy("", {}, 100), H(ally)) << "no faction test, players dropped";
  // Unlike GetNearEnemyTarget, this query keeps its origin, so BossA finds itself at distance 0
  // before Ally 20 away.
  EXPECT_EQ(EntityCommand::GetNearEnemy("", H(boss), 100), H(boss)) << "the target itself stays";
  // The name matches in part, so Boss finds BossA; here the bound of 39 shuts it out at 40.
  EXPECT_EQ(EntityCommand::GetNearEnemy("Boss", {}, 39), Handle<GameObject>{});
  EXPECT_EQ(EntityCommand::GetNearEnemy("boss", {}, 100), Handle<GameObject>{}) << "the name is case-sensitive";
  EXPECT_EQ(EntityCommand::GetNearEntity("", {}), H(hero)) << "the target is a candidate at distance 0";
  EXPECT_EQ(EntityCommand::GetNearEntity("Boss", {}), H(boss));
  boss.gameObject().SetActive(false);
  EXPECT_FALSE(EntityCommand::GetNearEntity("Boss", {}));
}

TEST_F(TargetQueriesTest, ThreatSkipsTheOwnFactionAndInactiveAttackersAndKeepsTheTableOrderOnTies) {
  Entity& enemy = Make("Enemy", 10, FactionsType::Hostile);
  Entity& friendOfEnemy = Make("A", 10, FactionsType::Hostile);
  Entity& other = Make("Other", 10, FactionsType::Friendly, true, true);
  Entity& later = Make("Later", 10, FactionsType::Friendly, true, true);
  // A is left out as the enemy's own faction, which leaves Other and Later tied at 5 and the hero
  // at 3. Each deactivation below uncovers the next: Other by table order, then Later, then the
  // hero, then nobody.
  enemy.entityThreat.threatList = {{H(friendOfEnemy), 5}, {H(hero), 3}, {H(other), 5}, {H(later), 5}};
  EXPECT_EQ(EntityCommand::GetEntityThreat(H(enemy)), H(other));
  other.gameObject().SetActive(false);
  EXPECT_EQ(EntityCommand::GetEntityThreat(H(enemy)), H(later));
  later.gameObject().SetActive(false);
  EXPECT_EQ(EntityCommand::GetEntityThreat(H(enemy)), H(hero));
  hero.gameObject().SetActive(false);
  EXPECT_FALSE(EntityCommand::GetEntityThreat(H(enemy)));
  EXPECT_FALSE(EntityCommand::GetEntityThreat(H(friendOfEnemy))) << "an empty table";
}

TEST_F(TargetQueriesTest, NearestPlayerByIndexPutsADownedLocalPlayerLast) {
  EXPECT_EQ(PlayerCommand::GetNearPlayer({}, 0), H(hero)) << "alone";
  hero.gameObject().SetActive(false);
  EXPECT_EQ(PlayerCommand::GetNearPlayer({}, 0), H(hero)) << "alone and down";
  Entity& enemy = Make("Enemy", 50, FactionsType::Hostile);
  Entity& second = Make("Second", 80, FactionsType::Friendly, true, true);
  // index counts through the ordered players from 0. Second is 80 - 50 = 30 from Enemy and comes
  // first, the downed hero follows, and an index past the end or below zero gives an empty handle.
  const struct {
    std::int32_t index;
    Handle<GameObject> expected;
  } cases[] = {{0, H(second)}, {1, H(hero)}, {2, {}}, {-1, {}}};
  for (const auto& c : cases) EXPECT_EQ(PlayerCommand::GetNearPlayer(H(enemy), c.index), c.expected) << c.index;
  hero.gameObject().SetActive(true);
  EXPECT_EQ(PlayerCommand::GetNearPlayer(H(enemy), 0), H(second)) << "30 away against 50";
  // The target takes part in its own ordering: Second is index 0 at distance 0, so the hero, 80
  // away, is index 1.
  EXPECT_EQ(PlayerCommand::GetNearPlayer(H(second), 1), H(hero));
}

// The console module over the same World: commands by their console names, defaults filled in,
// giveItem reaching the local player's items.
struct CombatCommandsTest : TargetQueriesTest {
  game::ItemManager& items = cw.world.CreateObject("ItemManager").AddComponent<game::ItemManager>();
  console::CommandCatalog catalog;
  std::unique_ptr<console::CommandSystem> system;
  std::vector<std::string> lines;

  // Coin points to CoinBuff by id, so both definitions are registered before a command can hand
  // the item out. The listener joins after the setup frame and takes every log type.
  CombatCommandsTest() {
    auto buff = std::make_shared<game::BuffData>();
    buff->id = "CoinBuff";
    buff->maxStack = 10;
    buff->isForever = true;
    game::BuffManager::instance()->BuffDatasList.push_back(buff);
    auto coin = std::make_shared<game::ItemData>("Coin", "Coin", "", game::ItemRarity::White);
    coin->buffID = "CoinBuff";
    items.ItemDatasList.push_back(coin);
    hero.gameObject().AddComponent<game::ItemHandler>();
    cw.world.Tick();
    cw.world.log().AddListener([this](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
    const console::CommandModule modules[] = {&game::RegisterCombatCommands};
    catalog = console::CommandCatalog::Build(cw.world.registry(), modules);
    system = std::make_unique<console::CommandSystem>(cw.world.registry(), catalog, 0.3f, 0.1f, 0.1f, 20, 20, 20, true,
                                                      true, true);
  }
  std::any Run(std::u16string_view line) {
    std::any result;
    if (auto failure = system->Execute(line, result)) ADD_FAILURE() << failure->message;
    return result;
  }
  std::string Failure(std::u16string_view line) {
    std::any result;
    auto failure = system->Execute(line, result);
    return failure ? failure->message : "";
  }
  int Coins() {
    const game::ItemInfo* held = hero.gameObject().Get<game::ItemHandler>().FindItem("Coin");
    return held ? held->curAmount : 0;
  }
};

TEST_F(CombatCommandsTest, LeftOutParametersTakeTheirDefaults) {
  Entity& enemy = Make("Enemy", 60, FactionsType::Hostile);
  Make("Far", 150, FactionsType::Hostile);
  const struct {
    std::u16string line;
    Handle<GameObject> expected;
  } cases[] = {
      {u"getNearEnemyTarget", H(enemy)},  // the local player, Hostile, 100
      {u"getNearEnemy", H(enemy)},
      {u"getNearEntity", H(hero)},
      {u"getNearPlayer", H(hero)},
      {u"getMinePlayer", H(hero)},
      {u"getEntityThreat", {}},
  };
  for (const auto& c : cases) {
    std::any result = Run(c.line);
    // The pointer form of any_cast yields null on another type, so such a result compares as an
    // empty handle instead of throwing.
    const auto* handle = std::any_cast<Handle<GameObject>>(&result);
    EXPECT_EQ(handle ? *handle : Handle<GameObject>{}, c.expected);
  }
}

TEST_F(CombatCommandsTest, GiveItemReachesTheLocalPlayersItems) {
  Run(u"giveItem Coin");
  EXPECT_EQ(Coins(), 1);
  // Amounts add up: the default 1 and then 3 make 4. The failing lines after it must all leave
  // that 4 alone.
  Run(u"giveItem Coin 3");
  EXPECT_EQ(Coins(), 4);
  // An unknown item is only logged by the command, so Run sees no console failure; a word where
  // the amount belongs is refused by the console itself.
  Run(u"giveItem Nothing 2");
  EXPECT_EQ(Coins(), 4);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[Item] giveItem: no item Nothing"), lines.end());
  EXPECT_NE(Failure(u"giveItem Coin many"), "") << "a bad amount is a console failure";
  EXPECT_EQ(Coins(), 4);
  game::NetworkManager::SetMinePlayer(nullptr);
  Run(u"giveItem Coin");
  EXPECT_EQ(Coins(), 4);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[Item] giveItem: no local player"), lines.end());
}

// toggleScene changes the started game's scene through its scene loader; an unknown id is logged
// and leaves the scene as it is.
TEST(SceneCommandTest, ToggleSceneChangesTheGamesSceneAndAnUnknownIdIsLogged) {
  testing_support::TempAssets data;
  // Declared before world, so it still exists while the world, whose listener writes to it, is
  // torn down.
  std::vector<std::string> lines;
  auto world = game_testing::MakeGameWorld(data.root(), [&](engine::World& w) {
    w.log().AddListener([&](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
  });
  game::NetworkManager::StartOfflineMode();
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  const console::CommandModule modules[] = {&game::RegisterCombatCommands};
  const console::CommandCatalog catalog = console::CommandCatalog::Build(world->registry(), modules);
  console::CommandSystem system(world->registry(), catalog, 0.3f, 0.1f, 0.1f, 20, 20, 20, true, true, true);
  std::any result;
  // Execute returns a failure or nothing, so false means the command ran. The scene is not read
  // until SettleScenes has let the load finish.
  ASSERT_FALSE(system.Execute(u"toggleScene LevelScene", result));
  ASSERT_TRUE(game_testing::SettleScenes(*world));
  EXPECT_EQ(game::SceneLoadManager::GetCurrentScene()->id, "LevelScene");
  EXPECT_NE(world->FindScene("LevelScene"), nullptr);
  // The unknown id is not a console failure either: the command runs, logs and starts no load,
  // which isLoading confirms.
  ASSERT_FALSE(system.Execute(u"toggleScene Nowhere", result));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "找不到名为 Nowhere 的场景!"), lines.end());
  EXPECT_FALSE(game::SceneLoadManager::instance()->isLoading());
  EXPECT_EQ(game::SceneLoadManager::GetCurrentScene()->id, "LevelScene");
}

}  // namespace
