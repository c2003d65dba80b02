/*
 * These tests check the arithmetic behind a combat entity: reading authored stat blocks through a
 * registry, merging them, deriving totals, clamping current values, levelling up, and ranking
 * threat. Except for the threat test, which needs a world to create and destroy objects, they work
 * on plain values and call the checks by hand. The stat checks build on one another:
 * TotalStatsCheck sums the flat layers, EntityStatsCheck applies percentages to that total, and
 * CurrentStatsCheck limits current values by the resulting maxima.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/reflect/asset_error.h"
#include "game/combat/combat_types.h"
#include "game/combat/entity_level.h"
#include "game/combat/entity_threat.h"
#include "game/combat/factions_type.h"
#include "game/combat/group_stats.h"

using namespace game;

namespace {

// Every stat authored by its name reaches the member that the stat arithmetic reads, also when
// the types were registered twice.
TEST(EntityStatsFields, EveryStatAuthoredByNameReachesTheArithmetic) {
  engine::reflect::Registry registry;
  RegisterCombatTypes(registry);
  RegisterCombatTypes(registry);
  const auto& fields = GetStatsFields();
  nlohmann::ordered_json authored = nlohmann::ordered_json::object();
  // Each field gets its own number, starting at 1, so two swapped fields or one left at zero would
  // show up. Integers this small are exact in a float, which allows the plain equality below.
  for (std::size_t i = 0; i < fields.size(); ++i) authored[std::string(fields[i].name)] = i + 1;
  EntityStats s;
  engine::reflect::ReadContext ctx{.file = "Entity/Test.json"};
  registry.Read(typeid(EntityStats), &s, authored, ctx);
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].Get(s), float(i + 1)) << fields[i].name;
}

TEST(EntityStatsFields, AuthoredBlocksReadThroughTheRegistry) {
  engine::reflect::Registry registry;
  RegisterCombatTypes(registry);
  GroupStats g;
  engine::reflect::ReadContext ctx{.file = "Entity/Test.json"};
  registry.Read(typeid(GroupStats), &g,
                nlohmann::ordered_json::parse(R"({"baseStats": {"maxHp": 120, "isBoss": 1}, "levelStats": {"attack": 2}})"), ctx);
  EXPECT_EQ(g.baseStats.maxHp, 120);
  EXPECT_EQ(g.baseStats.isBoss, 1);
  EXPECT_EQ(g.levelStats.attack, 2);
  // An entity block has maxHp but no hp, which belongs to the current values, so this key must
  // raise an error and not be ignored.
  EXPECT_THROW(registry.Read(typeid(EntityStats), &g.baseStats, nlohmann::ordered_json::parse(R"({"hp": 1})"), ctx),
               engine::AssetError);
}

TEST(StatArithmetic, SumsPercentagesAndSync) {
  EXPECT_EQ(GroupStats::MergeEntityStats({}).maxHp, 0);  // a sum of no blocks is zeros
  StatsBlocks flat{{"a", {}}, {"b", {}}};
  flat["a"].attack = 3;
  flat["b"].attack = 4;
  flat["b"].isElite = 1;
  EntityStats sum = GroupStats::MergeEntityStats(flat);
  EXPECT_EQ(sum.attack, 7);
  EXPECT_EQ(sum.isElite, 1);
  EntityStats ref;
  ref.attack = 200;
  // With a reference block the sum is taken as a percentage of it: 3 + 4 = 7, and 7% of 200 is 14.
  EXPECT_EQ(GroupStats::MergeEntityStats(flat, &ref).attack, 14);

  EntityStats s;
  s.attack = 1;
  s.defense = 2;
  const int skipped = SyncStatsByName(s, {{"attack", 9}, {"defense", std::nanf("")}, {"notAStat", 5}});
  EXPECT_EQ(s.attack, 9);
  EXPECT_EQ(s.defense, 2);  // not finite: kept
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(s.maxHp, 0);  // missing: kept
}

TEST(StatPipeline, LayersCombineAsDocumented) {
  GroupStats g;
  g.baseStats.maxHp = 100;
  g.levelStats.maxHp = 10;
  g.modifiedStats["item"].maxHp = 5;
  g.modifiedPercentStats["p1"].maxHp = 50;
  g.modifiedPercentStats["p2"].maxHp = -20;
  // Level stats count once per level above the first, so level 3 gives 100 + 2 * 10 + 5 = 125. The
  // percentages add up before they apply, 50 - 20 = 30, giving 162.5 rather than the 150 that
  // compounding 1.5 and 0.8 would give.
  g.TotalStatsCheck(3);
  EXPECT_FLOAT_EQ(g.totalStats.maxHp, 125);
  g.EntityStatsCheck();
  EXPECT_FLOAT_EQ(g.entityStats.maxHp, 1.3f * 125);
  EXPECT_EQ(g.GetLevelStats(1).maxHp, 0);
}

struct ClampCase {
  float tempHp;
  float expected;
};

class TempHpDecay : public ::testing::TestWithParam<ClampCase> {};

TEST_P(TempHpDecay, DecaysFasterAboveItsCap) {
  GroupStats g;
  g.entityStats.maxHp = 100;
  g.entityStats.maxTempHp = 100;
  g.currentStats.tempHp = GetParam().tempHp;
  g.CurrentStatsCheck();
  EXPECT_FLOAT_EQ(g.currentStats.tempHp, GetParam().expected);
}

// One check takes 0.2 above the cap of 100 and 0.1 at or below it, so exactly 100 still decays
// slowly. The value 500 is cut to 200, and 0.05 stops at 0 instead of going negative.
INSTANTIATE_TEST_SUITE_P(Table, TempHpDecay,
                         ::testing::Values(ClampCase{150, 149.8f}, ClampCase{80, 79.9f}, ClampCase{500, 200},
                                           ClampCase{0.05f, 0}, ClampCase{100, 99.9f}),
                         [](const auto& info) { return "tempHp" + std::to_string(info.index); });

TEST(StatPipeline, CurrentValuesAndMoveSpeedClamp) {
  GroupStats g;
  g.entityStats.maxHp = 50;
  g.entityStats.maxShield = 10;
  g.entityStats.maxAmmo = 6;
  g.entityStats.moveSpeed = 800;
  g.currentStats = {.hp = 70, .shield = -3, .tempHp = 0, .ammo = 9, .money = 1e8f};
  g.CurrentStatsCheck();
  EXPECT_EQ(g.currentStats.hp, 50);
  EXPECT_EQ(g.currentStats.shield, 0);
  EXPECT_EQ(g.currentStats.ammo, 6);
  EXPECT_EQ(g.currentStats.money, kMaxMoney);
  // The speed limit is written back into entityStats, so this check changes more than the current
  // values.
  EXPECT_EQ(g.entityStats.moveSpeed, 500);
  // A negative maximum from modifiers clamps to 0, and NaN values do not survive.
  g.entityStats.maxHp = -5;
  g.currentStats.hp = std::nanf("");
  g.CurrentStatsCheck();
  EXPECT_EQ(g.currentStats.hp, 0);
}

TEST(EntityLevelCurve, NextExpTable) {
  const std::pair<int, int> cases[] = {{1, 20}, {2, 51}, {3, 99}, {4, 173}, {5, 288}, {0, 1}, {-3, 1}};
  for (auto [level, next] : cases) EXPECT_EQ(EntityLevel::NextExpFor(level), next) << level;
  // Far beyond the curve the conversion saturates rather than overflowing.
  EXPECT_EQ(EntityLevel::NextExpFor(1000), std::numeric_limits<std::int32_t>::max());
}

TEST(EntityLevelCurve, OneLevelPerCheckAndTheCapHolds) {
  EntityLevel l;
  l.exp = 20 + 51 + 5;
  int hooks = 0;
  // One check buys at most one level and keeps the remainder: 76 - 20 = 56, then 56 - 51 = 5,
  // which is short of the 99 needed next. The callback runs only when a level is gained.
  EXPECT_TRUE(l.Check([&] { ++hooks; }));
  EXPECT_EQ(l.level, 2);
  EXPECT_EQ(l.exp, 56);
  EXPECT_TRUE(l.Check([&] { ++hooks; }));
  EXPECT_FALSE(l.Check([&] { ++hooks; }));
  EXPECT_EQ(l.level, 3);
  EXPECT_EQ(l.exp, 5);
  EXPECT_EQ(hooks, 2);

  // Reaching the cap, the next check shows the cap's own requirement, not level 39's.
  l = EntityLevel{.level = 39, .exp = EntityLevel::NextExpFor(39)};
  EXPECT_TRUE(l.Check([&] { ++hooks; }));
  EXPECT_FALSE(l.Check([&] { ++hooks; }));
  EXPECT_EQ(l.level, 40);
  EXPECT_EQ(l.nextExp, EntityLevel::NextExpFor(40));
  // Sets the count back after the rise to 40, so the final count shows that no check at or above
  // the cap ran the callback.
  hooks = 2;

  l.level = 40;
  l.AddExp(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(l.exp, std::numeric_limits<std::int32_t>::max());
  EXPECT_FALSE(l.Check([&] { ++hooks; }));
  EXPECT_EQ(l.level, 40);  // level 40 never rises to 41
  l.level = 41;
  EXPECT_FALSE(l.Check([&] { ++hooks; }));
  EXPECT_EQ(l.level, 40);
  EXPECT_EQ(hooks, 2);

  // 1000 exp would far exceed the 20 needed at level 1, but this level type does not rise through
  // Check.
  l = EntityLevel{.levelType = LevelType::World, .level = 1, .exp = 1000};
  EXPECT_FALSE(l.Check([&] { ++hooks; }));
  EXPECT_EQ(l.level, 1);
}

TEST(FactionSync, AnythingButZeroIsHostile) {
  EXPECT_EQ(FactionFromSync(0), FactionsType::Friendly);
  // A fraction guards against converting to an integer before comparing, which would turn 0.5 into
  // 0 and make it friendly.
  EXPECT_EQ(FactionFromSync(0.5f), FactionsType::Hostile);
  EXPECT_EQ(FactionFromSync(1), FactionsType::Hostile);
}

TEST(Threat, OrderIsStableHighestFirstAndDropsTheDestroyed) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  auto a = world.CreateObject("a").handle();
  auto b = world.CreateObject("b").handle();
  auto c = world.CreateObject("c").handle();
  EntityThreat t;
  t.Add(a, 5);
  t.Add(b, 7);
  t.Add(c, 5);
  // Adding to a known target updates its entry, so the list stays at three. Taking 100 from b's 7
  // stops at 0 and keeps its place, and the next 5 ties all three, leaving insertion order to
  // decide.
  t.Add(a, 0);
  t.Take(b, 100);
  EXPECT_EQ(t.threatList[1].second, 0);
  t.Add(b, 5);
  t.Order();
  ASSERT_EQ(t.threatList.size(), 3u);
  EXPECT_EQ(t.threatList[0].first, a);
  EXPECT_EQ(t.threatList[1].first, b);
  EXPECT_EQ(t.threatList[2].first, c);
  world.Destroy(*b.Get());
  world.Tick();
  t.Order();
  EXPECT_EQ(t.threatList.size(), 2u);
  EXPECT_FALSE(t.Has(b));
}

}  // namespace
