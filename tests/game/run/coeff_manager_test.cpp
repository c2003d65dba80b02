/*
 * Checks the run-wide numbers kept by CoeffManager: enemy rewards, the count of players, the
 * statue points with their gate flags, and the broadcast that carries the run's state. That state
 * is split between the values behind statics() and the fields of the component, so the tests put
 * the component into a small world and set both halves themselves. The table tests either reset
 * the state for each row or carry it on purpose from one step to the next.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/net/value.h"
#include "game/run/coeff_manager.h"
#include "tests/game/combat/combat_test_support.h"
#include "tests/game/core/core_world.h"

using combat_test::CombatWorld;
using game::Entity;

namespace {

TEST(CoeffManager, EnemyRewardsScaleHalveUnderSwarmingAndSaturate) {
  CombatWorld cw;
  auto& coeff = cw.world.CreateObject("CoeffManager").AddComponent<game::CoeffManager>();
  const struct {
    float coeff, value;
    bool swarming;
    std::int32_t expected;
  } cases[] = {{1.5f, 10, false, 15}, {1.5f, 10, true, 7}, {2, -1.5f, false, -3}, {3, 0.3f, false, 0},
               {1e10f, 1e10f, false, std::numeric_limits<std::int32_t>::max()}, {1, std::nanf(""), false, 0}};
  for (const auto& c : cases) {
    // The factor is static while the swarming flag sits on the component; each row sets both, so
    // nothing carries over.
    game::CoeffManager::statics().Coeff = c.coeff;
    coeff.extendSwarming = c.swarming;
    EXPECT_EQ(game::CoeffManager::ComputeEnemyExpReward(c.value), c.expected) << c.coeff << " x " << c.value;
    EXPECT_EQ(game::CoeffManager::ComputeEnemyGoldReward(c.value), c.expected) << c.coeff << " x " << c.value;
  }
}

TEST(CoeffManager, PlayersAreCountedOnceASecondAndTheDownDropOut) {
  CombatWorld cw;
  ASSERT_TRUE(combat_test::RecordDamageNumbers(cw));
  combat_test::AddManagers(cw);
  Entity& mine = cw.MakeEntity("Mine", 100);
  Entity& other = cw.MakeEntity("Other", 100);
  for (Entity* e : {&mine, &other}) e->gameObject().AddComponent<combat_test::TestPlayer>();
  game::NetworkManager::SetMinePlayer(&mine.gameObject());
  cw.world.Tick();
  EXPECT_EQ(game::CoeffManager::PlayerCount(), 2);
  other.gameObject().SetActive(false);
  // 49 ticks stay just short of the next count, so the inactive player is still included. The two
  // ticks after that pass it, with one to spare for rounding in the summed time.
  cw.world.Tick(49);
  EXPECT_EQ(game::CoeffManager::PlayerCount(), 2);  // counted again at the next second
  cw.world.Tick(2);                                  // whatever the float sum of the steps
  EXPECT_EQ(game::CoeffManager::PlayerCount(), 1);
}

// The steps build on each other: 2 and 1 add up to 3, and opening the door or killing the boss
// leaves those 3 points alone although the value passed is 0. Set replaces the points and keeps
// both flags; Clear resets all three. Reordering the rows changes what they must expect.
TEST(CoeffManager, StatueEditsChangeThePointsAndGateFlags) {
  CombatWorld cw;
  game_testing::LogLines log(cw.world);
  auto& run = cw.world.CreateObject("CoeffManager").AddComponent<game::CoeffManager>();
  using P = game::StatuePointType;
  const struct {
    P type;
    std::int32_t value;
    int points;
    bool door, boss;
  } steps[] = {{P::Add, 2, 2, false, false}, {P::Add, 1, 3, false, false},   {P::Open, 0, 3, true, false},
               {P::BossKill, 0, 3, true, true}, {P::Set, 5, 5, true, true}, {P::Clear, 0, 0, false, false}};
  for (const auto& s : steps) {
    game::CoeffManager::EditStatuePoint(s.type, s.value);
    EXPECT_EQ(run.curStatue, s.points) << static_cast<int>(s.type);
    EXPECT_EQ(run.isDoorOpen, s.door) << static_cast<int>(s.type);
    EXPECT_EQ(run.isBossKill, s.boss) << static_cast<int>(s.type);
  }
  // Of the six edits only the boss kill may log this line, and only once.
  EXPECT_EQ(log.CountContaining("设置BossKill为true"), 1);
}

// Each value is judged by itself, so a bad one does not stop the rest. Fractions are cut (stage
// 2.9 becomes 2), and numbers out of range are clamped: difficulty 9 to 3, stage -4 to 1, time -1
// to 0. A mode of 3 is the exception, as it is left out instead of clamped.
TEST(CoeffManager, TheBroadcastTakesWhatIsWellFormedAndKeepsTheRest) {
  CombatWorld cw;
  auto& run = cw.world.CreateObject("CoeffManager").AddComponent<game::CoeffManager>();
  auto& s = game::CoeffManager::statics();
  using engine::net::Value;
  using engine::net::ValueMap;
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    ValueMap message;
    float difficulty, stage, time;
    game::GameMode mode;
    bool swarming;
    int skipped;
    bool alone = false;  ///< the keys alone, not laid over a full broadcast
  } cases[] = {
      {"the master's own state", {}, 2, 1, 0, game::GameMode::NormalMode, false, 0},
      {"mode 3 left, the rest taken",
       {{"难度等级", Value(3.0f)}, {"当前阶段", Value(2.9f)}, {"当前时间-秒", Value(75.5f)}, {"游戏模式", Value(3.0f)},
        {"蜂拥", Value(1.0f)}},
       3, 2, 75.5f, game::GameMode::NormalMode, true, 0},
      {"mode 2.9 is 2", {{"游戏模式", Value(2.9f)}}, 2, 1, 0, game::GameMode::DilatationMode, false, 0},
      {"non-finite, wrong types and missing keys kept",
       {{"难度等级", Value(nan)}, {"当前阶段", Value(inf)}, {"当前时间-秒", Value(std::string("x"))},
        {"蜂拥", Value(std::int32_t{1})}},
       2, 1, 0, game::GameMode::NormalMode, false, 10, true},
      {"out of range clamped", {{"难度等级", Value(9.0f)}, {"当前阶段", Value(-4.0f)}, {"当前时间-秒", Value(-1.0f)}},
       3, 1, 0, game::GameMode::NormalMode, false, 0},
  };
  // Taken once, before a row changes anything. Rows that do not override a key expect 2, 1 and 0
  // back from this message, so the starting state has to agree with those numbers.
  const ValueMap own = game::CoeffManager::CoeffMessage();
  for (const auto& c : cases) {
    // ApplyCoeff writes into this shared state, so it is put back for each row.
    s.DifficultyValue = 2, s.StagesCompleted = 1, s.TimeInSeconds = 0;
    run.gameMode = game::GameMode::NormalMode;
    run.extendSwarming = false;
    ValueMap message = c.alone ? ValueMap{} : own;
    // Overwrites the key in the full message, so the row's value wins and the other keys stay
    // valid.
    for (const auto& [key, value] : c.message) message[key] = value;
    // The result counts wrong types, non-finite numbers and missing keys alike. Clamped numbers
    // and the mode that is left out do not count as skipped.
    const int skipped = game::CoeffManager::ApplyCoeff(message);
    EXPECT_EQ(skipped, c.skipped) << c.what;
    EXPECT_EQ(s.DifficultyValue, c.difficulty) << c.what;
    EXPECT_EQ(s.StagesCompleted, c.stage) << c.what;
    EXPECT_EQ(s.TimeInSeconds, c.time) << c.what;
    EXPECT_EQ(run.gameMode, c.mode) << c.what;
    EXPECT_EQ(run.extendSwarming, c.swarming) << c.what;
  }
}

}  // namespace
