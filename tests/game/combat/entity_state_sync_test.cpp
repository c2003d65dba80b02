#include <cmath>

#include <gtest/gtest.h>

#include "game/combat/entity_state_sync.h"
#include "tests/game/combat/combat_test_support.h"

using engine::net::Value;
using engine::net::ValueMap;
using game::EntityStateSync;

namespace {

TEST(EntityStateSync, SendsEverythingFirstThenWhatChangedAndEverythingAgainEveryTenth) {
  combat_test::CombatWorld cw;
  game::Entity& e = cw.MakeEntity("E", 100);
  EntityStateSync sync;
  ValueMap stats;
  sync.Build(e, stats);
  EXPECT_EQ(stats.size(), 4u + 1u + 42u);
  EXPECT_EQ(*stats.at("maxHp").TryGet<float>(), 100);
  EXPECT_EQ(*stats.at("FactionsType").TryGet<float>(), 0);
  sync.Build(e, stats);
  EXPECT_TRUE(stats.empty());
  e.groupStats.currentStats.hp = 50;
  e.groupStats.entityStats.attack = 3;
  sync.Build(e, stats);
  EXPECT_EQ(stats.size(), 2u);
  EXPECT_EQ(*stats.at("hp").TryGet<float>(), 50);
  for (int i = 3; i < EntityStateSync::kFullEvery; ++i) sync.Build(e, stats);
  EXPECT_TRUE(stats.empty());
  sync.Build(e, stats);
  EXPECT_EQ(stats.size(), 47u);
}

TEST(EntityStateSync, ApplyKeepsMissingAndSkipsWhatIsNotAFiniteFloat) {
  combat_test::CombatWorld cw;
  game::Entity& e = cw.MakeEntity("E", 100);
  e.groupStats.entityStats.defense = 4;
  const ValueMap received{{"hp", Value(20.0f)},
                          {"shield", Value(std::nanf(""))},
                          {"money", Value(std::string("lots"))},
                          {"attack", Value(6.0f)},
                          {"maxHp", Value(std::int32_t(5))},
                          {"FactionsType", Value(0.5f)},
                          {"outline", Value(1.0f)},
                          {"noSuchStat", Value(1.0f)}};
  e.groupStats.currentStats.shield = 7;
  EXPECT_EQ(EntityStateSync::Apply(e, received), 5);
  EXPECT_EQ(e.groupStats.currentStats.hp, 20);
  EXPECT_EQ(e.groupStats.currentStats.shield, 7);
  EXPECT_EQ(e.groupStats.entityStats.attack, 6);
  EXPECT_EQ(e.groupStats.entityStats.maxHp, 100);
  EXPECT_EQ(e.groupStats.entityStats.defense, 4);
  EXPECT_EQ(e.factionsType, game::FactionsType::Hostile);
}

}  // namespace
