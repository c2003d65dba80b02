/*
 * Checks how stat modifiers are added, timed, evaluated and removed on one entity, and how they
 * are accepted from buffs, damage and peers. A modifier's entries are written under their keys
 * into the entity's flat or percent map, and its timer runs down as the world ticks, 0.02 s a
 * step. Removal, by expiry or by call, takes the keys out again. The entity's totals change only
 * once they are recomputed, which some tests do by hand and others leave to a tick.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <utf8.h>

#include "game/combat/damage_manager.h"
#include "game/combat/entity_stats_manager.h"
#include "game/combat/modified_stats_handler.h"
#include "game/core/uuid.h"
#include "tests/game/combat/combat_test_support.h"

using game::ModifiedStats;
using game::ModifiedStatsData;
using game::ModifiedStatsHandler;
using game::ModifiedStatsInfo;
using game::ModifiedStatsType;

namespace {

struct ModifierTest : ::testing::Test {
  combat_test::CombatWorld cw;
  game::Entity& hero = cw.MakeEntity("Hero", 100);
  ModifiedStatsHandler& modifiers = hero.gameObject().Get<ModifiedStatsHandler>();

  // Takes the hero through its first step, so the steps a test counts afterwards are its own.
  ModifierTest() { cw.world.Tick(); }
  // Builds a record with one entry of attack 3. The duration is text because it is evaluated as an
  // expression when the modifier is added. The record is still mutable here, so a test can change
  // it before passing it on.
  static std::shared_ptr<ModifiedStatsData> Data(const std::string& id, const std::string& key, const char* duration = "1",
                                                 ModifiedStatsType type = ModifiedStatsType::Float) {
    auto d = std::make_shared<ModifiedStatsData>();
    d->id = id;
    d->duration = duration;
    ModifiedStats e;
    e.key = key;
    e.statsType = type;
    e.entityStats.attack = 3;
    d->modifiedStats.push_back(e);
    return d;
  }
  void Add(std::shared_ptr<const ModifiedStatsData> d) {
    modifiers.AddModifiedStats(ModifiedStatsInfo(std::move(d), hero.gameObject().handle(), ""));
  }
  // The map for Float entries; Percent entries go to modifiedPercentStats instead.
  const game::StatsBlocks& Flat() const { return hero.groupStats.modifiedStats; }
};

TEST_F(ModifierTest, AddingTwiceKeepsOneAndRestartsItsTimer) {
  auto d = Data("M", "k");
  Add(d);
  // Ten steps of 0.02 s take 0.2 off the timer of 1. The second add sets it back to 1, neither
  // stacking to 1.8 nor leaving the running 0.8.
  cw.world.Tick(10);
  EXPECT_NEAR(modifiers.statsList[0].durationTimer, 0.8f, 1e-5);
  Add(d);
  ASSERT_EQ(modifiers.statsList.size(), 1u);
  EXPECT_FLOAT_EQ(modifiers.statsList[0].durationTimer, 1);
  EXPECT_EQ(Flat().at("k").attack, 3);
}

TEST_F(ModifierTest, TwoModifiersOnOneKeyShareIt) {
  auto a = Data("A", "same", "0.1");
  auto b = Data("B", "same", "5");
  b->modifiedStats[0].entityStats.attack = 7;
  Add(a);
  Add(b);
  EXPECT_EQ(Flat().at("same").attack, 7);  // the last written
  // Seven steps are 0.14 s, past A's 0.1 but far from B's 5. The key has no count of its users, so
  // B stays in the list while the values it wrote are gone.
  cw.world.Tick(7);  // A expires and takes the key with it
  EXPECT_EQ(modifiers.statsList.size(), 1u);
  EXPECT_EQ(Flat().count("same"), 0u);
}

TEST_F(ModifierTest, AnExpressionReplacesThePositiveFields) {
  auto d = Data("E", "e");
  ModifiedStats& entry = d->modifiedStats[0];
  // The result, 5, replaces attack 1 and maxHp 3. A field of 0 or below marks a stat the
  // expression doesn't touch, and it ends up as 0 in the block, even healing at -4.
  entry.expression = "2 + 3";
  entry.entityStats = {};
  entry.entityStats.attack = 1;
  entry.entityStats.defense = 0;
  entry.entityStats.maxHp = 3;
  entry.entityStats.healing = -4;
  Add(d);
  const game::EntityStats& block = Flat().at("e");
  // Goes through all stat fields, so a result that leaks into an unrelated stat fails too.
  for (const auto& f : game::GetStatsFields()) {
    const float expected = f.name == "attack" || f.name == "maxHp" ? 5 : 0;
    EXPECT_EQ(f.Get(block), expected) << f.name;
  }
  EXPECT_EQ(d->modifiedStats[0].entityStats.attack, 1);  // the record is not changed
}

TEST_F(ModifierTest, ADurationOfZeroGoesAtTheSecondStep) {
  // A duration of 0 is still in force after one step and gone after the next, so it is not dropped
  // on being added.
  Add(Data("Z", "z", "0"));
  cw.world.Tick();
  EXPECT_EQ(modifiers.statsList.size(), 1u);
  cw.world.Tick();
  EXPECT_TRUE(modifiers.statsList.empty());
  EXPECT_TRUE(Flat().empty());
}

// Expiry takes out only the modifiers that ran out, wherever they sit: the others keep their
// order, their timers and their keys.
TEST_F(ModifierTest, ExpiryKeepsTheOthersInOrderWithTheirTimersAndKeys) {
  Add(Data("A", "a", "1"));
  Add(Data("B", "b", "0"));
  auto forever = Data("C", "c", "0");
  // C has the same duration of 0 as B and D and stays only because of this flag.
  forever->isForever = true;
  Add(forever);
  Add(Data("D", "d", "0"));
  Add(Data("E", "e", "2"));
  // Two steps remove B and D, which have survivors on both sides, so a removal that skips or swaps
  // neighbours would show in the order. The timers left are 1 - 0.04 and 2 - 0.04.
  cw.world.Tick(2);
  std::vector<std::string> ids;
  for (const auto& m : modifiers.statsList) ids.push_back(m.statsData->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "C", "E"}));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NEAR(modifiers.statsList[0].durationTimer, 0.96f, 1e-5);
  EXPECT_NEAR(modifiers.statsList[2].durationTimer, 1.96f, 1e-5);
  std::vector<std::string> keys;
  for (const auto& [key, block] : Flat()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "c", "e"}));
}

TEST_F(ModifierTest, APercentEntryScalesTheTotal) {
  auto d = Data("P", "p", "1", ModifiedStatsType::Percent);
  // Clears the default attack of 3, so maxHp is the one stat scaled: 100 with 20 percent on top is
  // 120.
  d->modifiedStats[0].entityStats = {};
  d->modifiedStats[0].entityStats.maxHp = 20;
  Add(d);
  // Recomputes by hand, so the result doesn't depend on when a tick would do it. The sums are
  // built first, then the entity's stats from them.
  hero.TotalStatsCheck();
  hero.EntityStatsCheck();
  EXPECT_FLOAT_EQ(hero.groupStats.entityStats.maxHp, 120);
  EXPECT_TRUE(Flat().empty());
}

// Entries that left the maps, by expiry or by the entity's initialization, serve later keys:
// each map then holds exactly the keys written since, in key order, with their own blocks.
TEST_F(ModifierTest, KeysWrittenAfterRemovalsHoldOnlyTheirOwnBlocks) {
  const auto keys = [](const game::StatsBlocks& map) {
    std::vector<std::string> out;
    for (const auto& [key, block] : map) out.push_back(key);
    return out;
  };
  // One short-lived entry in each map, so both have had a removal before new keys are written.
  Add(Data("Z", "zeta", "0"));
  Add(Data("P", "pct", "0", ModifiedStatsType::Percent));
  cw.world.Tick(2);
  ASSERT_TRUE(Flat().empty());
  // Keys go in as omega, alpha, mid and must come out sorted. Omega's attack of 7 differs from the
  // others' 3, so a block that ended up under the wrong key is noticed.
  auto b = Data("B", "omega");
  b->modifiedStats[0].entityStats.attack = 7;
  Add(b);
  Add(Data("A", "alpha"));
  Add(Data("M", "mid"));
  EXPECT_EQ(keys(Flat()), (std::vector<std::string>{"alpha", "mid", "omega"}));
  EXPECT_EQ(Flat().at("omega").attack, 7);
  EXPECT_EQ(Flat().at("alpha").attack, 3);
  EXPECT_TRUE(hero.groupStats.modifiedPercentStats.empty());

  Add(Data("Q", "quarter", "1", ModifiedStatsType::Percent));
  // Initialization empties both maps at once, while the modifiers added above still have time
  // left.
  hero.Initialize(hero.gameObject().Position());
  ASSERT_TRUE(Flat().empty());
  ASSERT_TRUE(hero.groupStats.modifiedPercentStats.empty());
  auto c = Data("C", "beta", "1", ModifiedStatsType::Percent);
  c->modifiedStats[0].entityStats = {};
  c->modifiedStats[0].entityStats.maxHp = 50;
  Add(c);
  Add(Data("D", "delta"));
  EXPECT_EQ(keys(hero.groupStats.modifiedPercentStats), std::vector<std::string>{"beta"});
  EXPECT_EQ(keys(Flat()), std::vector<std::string>{"delta"});
  // With beta as the only percent entry, 100 with 50 percent on top is 150.
  hero.TotalStatsCheck();
  hero.EntityStatsCheck();
  EXPECT_FLOAT_EQ(hero.groupStats.entityStats.maxHp, 150);
}

TEST_F(ModifierTest, FailingTextsAndRemovalsChangeNothing) {
  // Text that can't be evaluated refuses the modifier.
  Add(Data("D", "d", "oops"));
  Add(Data("Inf", "inf", "1.0 / 0"));  // would never expire
  Add(Data("NaN", "nan", "0.0 / 0"));
  auto e = Data("X", "x");
  e->modifiedStats.push_back(e->modifiedStats[0]);
  // The first entry is valid and the second has an unclosed bracket. All entries must be evaluated
  // before one is written, or "first" would stay in the map with no modifier to remove it.
  e->modifiedStats[0].key = "first";
  e->modifiedStats[1].expression = "1 / (";
  Add(e);
  EXPECT_TRUE(modifiers.statsList.empty());
  EXPECT_TRUE(Flat().empty());  // not even the entry before the failing one
  // Removing null, or an info that was never added, does nothing.
  modifiers.RemoveModifiedStats(nullptr);
  ModifiedStatsInfo stray(Data("S", "s"), hero.gameObject().handle(), "");
  modifiers.RemoveModifiedStats(&stray);
  Add(Data("F", "f", "1"));
  // Removal takes the pointer into the list that the lookup returned, and clears the key at once,
  // without a tick.
  modifiers.RemoveModifiedStats(modifiers.FindModifiedStats("F"));
  EXPECT_TRUE(modifiers.statsList.empty());
  EXPECT_TRUE(Flat().empty());
}

TEST_F(ModifierTest, ABuffHookAppliesItsModifierWithTheBuffAsContext) {
  auto data = Data("Buffed", "b", "1");
  // The placeholder reads the stack of the buff that fired the hook: 3 * 2 gives 6, in place of
  // the record's attack of 3.
  data->modifiedStats[0].expression = "{buff.stack} * 2";
  game::EntityStatsManager::instance()->modifiedStatsDatasList.push_back(data);
  auto buff = std::make_shared<game::BuffData>();
  buff->id = "Strength";
  buff->isForever = true;
  buff->tickTime = 1;
  buff->OnTick.push_back(data);
  game::BuffInfo info(buff, hero.gameObject().handle(), hero.gameObject().handle());
  info.curStack = 3;
  combat_test::CombatWorld::Buffs(hero).SetBuff(info);
  // Thirty steps are 0.6 s, less than the modifier's own 1 s, so it can't have expired before the
  // checks.
  cw.world.Tick(30);  // the first tick pass
  ASSERT_NE(modifiers.FindModifiedStats("Buffed"), nullptr);
  // The modifier remembers its buff by id.
  EXPECT_EQ(modifiers.FindModifiedStats("Buffed")->buffInfo, "Strength");
  EXPECT_EQ(Flat().at("b").attack, 6);
}

TEST_F(ModifierTest, TheAuthoredInvincibilityModifiers) {
  auto* damage = &cw.world.CreateObject("DamageManager").AddComponent<game::DamageManager>();
  hero.gameObject().AddComponent<combat_test::TestPlayer>();
  hero.updateTimer = 0;
  game::Entity& enemy = cw.MakeEntity("Enemy", 100);
  game::DamageInfo hit(enemy.gameObject().handle(), hero.gameObject().handle());
  hit.damage = 10;
  hit.damageComputeInfo.emplace();
  // The hit itself puts the invincibility on its target; the test never adds it.
  damage->SubmitDamage(hit);
  ASSERT_NE(modifiers.FindModifiedStats("受击无敌帧"), nullptr);
  cw.world.Tick();  // players recompute every step
  EXPECT_GT(hero.groupStats.entityStats.invincible, 0);
  game::DamageInfo next(enemy.gameObject().handle(), hero.gameObject().handle());
  next.damage = 10;
  // Works out the second hit without submitting it, and the invincible target makes it count as no
  // damage.
  game::DamageManager::OperationalDamage(next);
  EXPECT_FALSE(next.IsOnDamage());
  // Fifty steps are 1 s, enough for the modifier to expire and for the stat to be recomputed to 0.
  cw.world.Tick(50);
  EXPECT_EQ(hero.groupStats.entityStats.invincible, 0);

  // The revival buff applies its own invincibility when it is created.
  combat_test::CombatWorld::Buffs(hero).AddBuff(game::BuffInfo(game::BuffManager::GetBuffData("复苏的岚缇湖神秘石_无敌"),
                                                               hero.gameObject().handle(), hero.gameObject().handle()));
  cw.world.Tick();
  EXPECT_GT(hero.groupStats.entityStats.invincible, 0);
  EXPECT_NE(game::EntityStatsManager::GetModifiedStatsData("换弹时间"), nullptr);
}

TEST_F(ModifierTest, UnknownTargetsFromAPeerAreLoggedShortAndWhole) {
  std::vector<std::string> lines;
  cw.world.log().AddListener([&](std::string_view m, engine::LogType, std::string_view) { lines.emplace_back(m); });
  std::string longId;
  // The character takes three bytes in UTF-8, so shortening by bytes alone could cut one in half;
  // the validity check below would catch that.
  for (int i = 0; i < 100; ++i) longId += "无";  // 300 bytes
  modifiers.SyncAddModifiedStats(longId, "受击无敌帧", "");
  modifiers.SyncCreateModifiedStats(longId, "clip", "2", 0, "", {});
  // One line for each refused call, and none from elsewhere.
  ASSERT_EQ(lines.size(), 2u);
  const char* calls[] = {"SyncAddModifiedStats", "SyncCreateModifiedStats"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(calls[i]), std::string::npos) << lines[i];
    EXPECT_LT(lines[i].size(), 160u) << lines[i];
    EXPECT_TRUE(utf8::is_valid(lines[i].begin(), lines[i].end())) << lines[i];
  }
  EXPECT_TRUE(modifiers.statsList.empty());
}

TEST_F(ModifierTest, RemoteModifiersActOnlyOnTheOwnerWithValidArguments) {
  game::UUID::Register(cw.world.registry());
  // A peer names its target by this id, so the hero needs one before a call can reach it.
  const std::string id = hero.gameObject().AddComponent<game::UUID>().ID();
  // First a known target with an unknown modifier, then the reverse: either one alone refuses the
  // call.
  modifiers.SyncAddModifiedStats(id, "no such modifier", "");
  modifiers.SyncAddModifiedStats("nobody", "受击无敌帧", "");
  EXPECT_TRUE(modifiers.statsList.empty());
  modifiers.SyncAddModifiedStats(id, "受击无敌帧", "");
  EXPECT_EQ(modifiers.statsList.size(), 1u);

  using engine::net::Value;
  modifiers.SyncCreateModifiedStats(id, "clip", "2", 3, "", {{"attack", Value(4.0f)}});  // no such type
  EXPECT_EQ(modifiers.FindModifiedStats("clip"), nullptr);
  // Type 1 is Percent. Bad values are dropped one by one without refusing the modifier: the
  // infinite maxHp, the unknown "luck" and the text given for defense go, while attack 50 stays.
  modifiers.SyncCreateModifiedStats(id, "clip", "2", 1, "",
                                    {{"attack", Value(50.0f)},
                                     {"maxHp", Value(std::numeric_limits<float>::infinity())},
                                     {"luck", Value(3.0f)},
                                     {"defense", Value(std::string("9"))}});
  ASSERT_NE(modifiers.FindModifiedStats("clip"), nullptr);
  const game::EntityStats& block = hero.groupStats.modifiedPercentStats.at("clip");
  EXPECT_EQ(block.attack, 50);
  EXPECT_EQ(block.maxHp, 0);
  EXPECT_EQ(block.defense, 0);
  EXPECT_FLOAT_EQ(hero.groupStats.entityStats.maxHp, 100);  // recomputed at once
  EXPECT_FLOAT_EQ(modifiers.FindModifiedStats("clip")->durationTimer, 2);
}

}  // namespace
