/*
 * Drives Entity by writing its stat blocks, timers and lists directly, stepping the world and
 * reading the results back. Inputs go into baseStats, levelStats or modifiedStats and reach
 * entityStats only through Initialize or a later recompute, while currentStats holds the running
 * hp and shield. A step is 0.02 s, so tick counts are chosen to land just before or after a
 * timer's limit. The first Tick runs Start, which initializes again, so values written to
 * currentStats must come after it to survive.
 */
#include <gtest/gtest.h>

#include "tests/game/combat/combat_test_support.h"

using combat_test::CombatWorld;
using game::BuffHook;
using game::CombatStatus;
using game::Entity;

namespace {

struct EntityTest : ::testing::Test {
  CombatWorld cw;
};

TEST_F(EntityTest, InitializeStartsFromTheBaseBlockAndResets) {
  Entity& e = cw.MakeEntity("Enemy", 100);
  e.entityLevel.level = 5;
  e.groupStats.levelStats.maxHp = 10;
  e.groupStats.baseStats.maxShield = 20;
  // This modifier and the threat entry below are leftovers that Initialize has to drop; a
  // surviving modifier would show as attack 99.
  e.groupStats.modifiedStats["old"].attack = 99;
  e.entityThreat.Add(e.gameObject().handle(), 5);
  e.Initialize({1, 2, 0});
  // Level 5 adds four levels' growth to the base: 100 + 4 * 10 = 140.
  EXPECT_EQ(e.groupStats.entityStats.maxHp, 140);
  EXPECT_EQ(e.groupStats.currentStats.hp, 100);  // level-1 health, below the final maximum
  EXPECT_EQ(e.groupStats.currentStats.shield, 20);
  EXPECT_EQ(e.groupStats.entityStats.attack, 0);
  EXPECT_TRUE(e.entityThreat.threatList.empty());
  // The buff list holds the spawn list again, once.
  ASSERT_EQ(CombatWorld::Buffs(e).buffList.size(), 1u);
  EXPECT_EQ(CombatWorld::Buffs(e).buffList[0]->buffData->id, combat_test::kRecorderBuff);
  // It regenerates from there.
  e.groupStats.baseStats.healing = 50;
  // 26 steps are 0.52 s, enough to cross the half-second recompute that carries the new healing
  // into entityStats.
  cw.world.Tick(26);
  EXPECT_GT(e.groupStats.currentStats.hp, 100);
}

TEST_F(EntityTest, StepLoopTimersCombatStateAndShield) {
  Entity& e = cw.MakeEntity("Enemy", 100);
  e.groupStats.baseStats.maxShield = 50;
  e.groupStats.baseStats.shieldTimer = 1;
  cw.world.Tick();  // Start: Initialize again, shield full
  e.groupStats.currentStats.shield = 0;
  e.beHurtTimer = 0;
  e.combatTimer = 0;
  cw.world.Tick(148);  // 2.96 s
  EXPECT_EQ(e.combatStatus, CombatStatus::CombatTrue);
  cw.world.Tick(3);  // past 3 s, whatever the float sum of the steps
  EXPECT_EQ(e.combatStatus, CombatStatus::CombatFalse);
  // The shield starts 1 + 5 s after the last damage, at a hundredth of maxShield a step.
  cw.world.Tick(145);  // 5.92 s
  // 148 + 3 + 145 = 296 steps since the timers were zeroed, still short of the 300 that make 6 s.
  EXPECT_EQ(e.groupStats.currentStats.shield, 0);
  cw.world.Tick(14);  // 6.2 s
  const float started = e.groupStats.currentStats.shield;
  // About 10 steps past 6 s at 50 / 100 = 0.5 each give 5; the bounds allow one step either way
  // for float rounding.
  EXPECT_GE(started, 4.5f);
  EXPECT_LE(started, 5.5f);
  cw.world.Tick(10);
  EXPECT_NEAR(e.groupStats.currentStats.shield, started + 5, 1e-3);
}

TEST_F(EntityTest, ShotEntitiesNeverRecomputeOrRegenerate) {
  Entity& e = cw.MakeEntity("Bullet", 10);
  e.gameObject().AddComponent<combat_test::TestShot>();
  cw.world.Tick();
  e.groupStats.baseStats.healing = 100;
  e.groupStats.currentStats.hp = 1;
  cw.world.Tick(60);
  EXPECT_EQ(e.groupStats.entityStats.healing, 0);
  EXPECT_EQ(e.groupStats.currentStats.hp, 1);
}

TEST_F(EntityTest, PlayersRecomputeEveryStepOthersEveryHalfSecond) {
  Entity& enemy = cw.MakeEntity("Enemy", 100);
  Entity& hero = cw.MakeEntity("Hero", 100);
  hero.gameObject().AddComponent<combat_test::TestPlayer>();
  cw.world.Tick(2);
  enemy.groupStats.baseStats.attack = 7;
  hero.groupStats.baseStats.attack = 7;
  cw.world.Tick();
  EXPECT_EQ(hero.groupStats.entityStats.attack, 7);
  EXPECT_EQ(enemy.groupStats.entityStats.attack, 0);
  // With the step above this makes 26, so a half-second boundary falls inside wherever the enemy's
  // interval began.
  cw.world.Tick(25);
  EXPECT_EQ(enemy.groupStats.entityStats.attack, 7);
  // Modifiers above the move-speed cap read 500 after the next step.
  hero.groupStats.modifiedStats["haste"].moveSpeed = 800;
  cw.world.Tick();
  EXPECT_EQ(hero.groupStats.entityStats.moveSpeed, 500);
}

TEST_F(EntityTest, LevelUpRunsTheHooksAndStopsAtTheCap) {
  Entity& e = cw.MakeEntity("Hero", 100);
  cw.world.Tick();
  e.entityLevel.exp = 25;
  cw.log.clear();
  cw.world.Tick(26);
  // Leaving level 1 costs 20 of the 25 exp, and the remaining 5 carry over.
  EXPECT_EQ(e.entityLevel.level, 2);
  EXPECT_EQ(e.entityLevel.exp, 5);
  EXPECT_EQ(cw.log, (std::vector<std::string>{"Hero.OnLevelUp"}));
  e.entityLevel.level = 40;
  e.entityLevel.exp = 1 << 30;
  cw.world.Tick(60);
  EXPECT_EQ(e.entityLevel.level, 40);
  // Still the single entry from the first level-up: at the cap, even huge exp runs no hook.
  EXPECT_EQ(cw.log.size(), 1u);
}

TEST_F(EntityTest, FactionAndThreatQueries) {
  Entity& a = cw.MakeEntity("A", 10);
  Entity& b = cw.MakeEntity("B", 10);
  engine::GameObject& rock = cw.world.CreateObject("Rock");
  b.factionsType = game::FactionsType::Hostile;
  EXPECT_FALSE(a.IsMyFaction(&b.gameObject()));
  EXPECT_TRUE(a.IsMyFaction(&a.gameObject()));
  EXPECT_FALSE(a.IsMyFaction(&rock));
  a.AddThreat(&rock, 5);  // no Entity: ignored
  a.AddThreat(&b.gameObject(), 5);
  EXPECT_TRUE(a.HasExist(&b.gameObject()));
  EXPECT_FALSE(a.HasExist(&rock));
  a.TakeThreat(&b.gameObject(), 9);
  // Taking 9 from 5 stops at 0 rather than going negative, and the entry stays in the list.
  EXPECT_EQ(a.entityThreat.threatList.at(0).second, 0);
}

}  // namespace
