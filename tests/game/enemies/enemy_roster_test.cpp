// The enemies the director buys, each taken from the pool onto a small arena with the player's
// character, as the running game spawns them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/sprite_animator.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/combat/aoe_manager.h"
#include "game/combat/entity.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/skills/skill_manager.h"
#include "game/skills/skill_model_handler.h"
#include "tests/game/combat/enemy_world.h"

using namespace engine;

namespace {

struct Kind {
  const char* name;
  float cost;
  Vec2 spawnOffset;  ///< from the player's feet
};

// The walkers start across the arena; the flyers start high above it; the turret, which never
// moves, stands within its range.
const std::vector<Kind> kKinds = {
    {"Entity_Brawler", 2, {-12, 0}}, {"Entity_Gunner", 3, {-12, 0}}, {"Entity_Hover", 3, {-10, 6}},
    {"Entity_Diver", 2, {-10, 6}},   {"Entity_Crusher", 8, {-12, 0}}, {"Entity_Turret", 3, {-9, 0}},
};

// Keeps every error line the World logs from now on.
void CollectErrors(World& world, std::vector<std::string>& into) {
  world.log().AddListener([&into](std::string_view line, LogType type, std::string_view) {
    if (type == LogType::Error || type == LogType::Exception) into.emplace_back(line);
  });
}

struct EnemyRoster : enemy_test::EnemyWorld, ::testing::WithParamInterface<Kind> {
  void Arena() {
    Map({
        "#                            #",
        "#                            #",
        "#                            #",
        "#                            #",
        "#                            #",
        "#                            #",
        "#                            #",
        "#                            #",
        "#                            #",
        "##############################",
    });
  }
  std::vector<std::string> errors;
  // The World goes first: its log feeds `errors` to the end.
  void TearDown() override { world.reset(); }
  static float Hp(const GameObject& o) { return o.Get<game::Entity>().groupStats.currentStats.hp; }
};

TEST_P(EnemyRoster, FindsAndDamagesThePlayerWithinTenSeconds) {
  const Kind& kind = GetParam();
  Arena();
  // Floor top y = 1; the player stands near the right wall, out of reach of the start.
  const Vec2 feet{1025.5f, 1.05f};
  Place(*hero, feet);
  CollectErrors(*world, errors);
  GameObject& enemy = Spawn(kind.name, feet + kind.spawnOffset);

  const auto& entity = enemy.Get<game::Entity>();
  EXPECT_EQ(entity.groupStats.entityStats.cost, kind.cost);
  const auto& skills = enemy.Get<game::SkillModelHandler>();
  world->Tick();
  ASSERT_EQ(skills.skillModelInfos.size(), skills.skillList.size()) << "every skill id resolves";
  EXPECT_EQ(skills.skillModelInfos.front().skillModelData->skillModelType, game::SkillModelType::Primary);

  const float full = Hp(*hero);
  const auto& animator = enemy.Get<anim::SpriteAnimator>();
  bool hurt = false, attackShown = false;
  for (int step = 0; step < 10 * 50 && !hurt; ++step) {
    world->Tick();
    Place(*hero, feet);  // the player holds still; hits would push it about
    hurt = Hp(*hero) < full;
    attackShown = attackShown || animator.IsInState("Attack");
  }
  EXPECT_TRUE(attackShown) << "the Primary plays the attack state";
  EXPECT_TRUE(hurt) << kind.name << " ended at " << enemy.Position().x << ", " << enemy.Position().y;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EnemyRoster, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The game starts with the roster's records and templates and brings in every kind, from its
// first frame on, without one load error.
TEST(EnemyRosterStartUp, EveryKindLoadsWithoutAnError) {
  testing_support::TempAssets data;
  std::vector<std::string> errors;
  auto world = game_testing::MakeGameWorld(data.root(), [&](World& w) { CollectErrors(w, errors); });
  ASSERT_NE(game_testing::StartInHub(*world), nullptr);
  for (const Kind& kind : kKinds) {
    GameObject* enemy = game::NetworkManager::GetNetworkObject(std::string("Entity/Enemy/") + kind.name);
    ASSERT_NE(enemy, nullptr) << kind.name;
    enemy->Get<game::Entity>().Initialize({60, 20, 0});
  }
  world->Tick(5);
  for (const std::string& line : errors) ADD_FAILURE() << line;
}

using EliteEnemy = enemy_test::EnemyWorld;

// The director's two elite tiers are items; each holder grows by its tier's share.
TEST_F(EliteEnemy, EachTiersItemScalesTheEnemyUp) {
  struct Tier {
    const char* item;
    float hpFactor, attackFactor;
  };
  for (const Tier& tier : {Tier{"精英·坚韧", 3, 1.5f}, Tier{"精英·狂怒", 6, 2.5f}}) {
    GameObject& enemy = Spawn("Entity_Crusher", {40, 10});
    world->Tick();
    const game::EntityStats plain = enemy.Get<game::Entity>().groupStats.entityStats;
    auto data = game::ItemManager::GetItemData(tier.item);
    ASSERT_NE(data, nullptr) << tier.item;
    enemy.Get<game::ItemHandler>().GiveItem(game::ItemInfo(data, enemy.handle()), 1);
    world->Tick(30);
    const game::EntityStats& elite = enemy.Get<game::Entity>().groupStats.entityStats;
    EXPECT_FLOAT_EQ(elite.maxHp, plain.maxHp * tier.hpFactor) << tier.item;
    EXPECT_FLOAT_EQ(elite.attack, plain.attack * tier.attackFactor) << tier.item;
  }
}

// The crusher's aftershock hurts through a skill its area names, as the game loads them.
TEST_F(EliteEnemy, TheCrushersAftershockHurtsAPlayerWhoStepsIn) {
  GameObject& crusher = Spawn("Entity_Crusher", {40, 10});
  world->Tick();
  const float full = hero->Get<game::Entity>().groupStats.currentStats.hp;
  auto area = game::AoeManager::GetAoeData("重锤余震");
  ASSERT_NE(area, nullptr);
  ASSERT_FALSE(area->OnEntityEnter.empty());
  ASSERT_NE(game::AoeManager::CreateAoe(&crusher, area, hero->Position(), {1, 0}, false), nullptr);
  world->Tick(10);
  EXPECT_LT(hero->Get<game::Entity>().groupStats.currentStats.hp, full);
}

}  // namespace
