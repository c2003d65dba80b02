/*
 * Checks healing in one local combat world, from a filled RecoveryInfo to the target's current
 * stats and the damage numbers logged for it. The first two tests apply heals to an entity made
 * for them and compare its stats afterwards, while the last turns a heal into a network value map
 * and back without a world.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/combat/recovery_manager.h"
#include "tests/game/combat/combat_test_support.h"

using combat_test::CombatWorld;
using game::Entity;
using game::RecoveryInfo;
using game::RecoveryManager;

namespace {

struct HealCase {
  const char* what;
  float hp, healingPercent, excessRecover;
  float hpHeal, shieldHeal, tempHpHeal;
  std::vector<std::string> numbers;
  float tempHpAfter, shieldAfter;
  float hpAfterStep;  // the next step clamps health to its maximum of 100
};

TEST(RecoveryManager, HealsRaiseShowAndTurnTheExcessIntoTemporaryHealth) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the first row, 40 raised by 50 percent shows 60 and takes health from 10 to 70. In "excess
  // turned", 90 + 30 passes the maximum by 20, and a rate of 1 makes that 20 temporary health; an
  // excess of 0.5 gives none.
  const HealCase cases[] = {
      {"healing percent", 10, 50, 0, 40, 0, 0, {"number 60 #b4ee00"}, 0, 0, 70},
      {"shield below one", 50, 0, 0, 0, 0.5f, 0, {}, 0, 0.5f, 50},
      {"excess turned", 90, 0, 1, 30, 0, 0, {"number 30 #b4ee00"}, 20, 0, 100},
      {"excess of one half", 90, 0, 1, 10.5f, 0, 0, {"number 10 #b4ee00"}, 0, 0, 100},
      {"excess lost", 90, 0, 0, 30, 0, 0, {"number 30 #b4ee00"}, 0, 0, 100},
      {"three kinds", 50, 0, 0, 5, 6, 7, {"number 5 #b4ee00", "number 6 #31B0E5", "number 7 #F2C026"}, 7, 6, 55},
      {"bad amounts", 50, 0, 0, -20, nan, std::numeric_limits<float>::infinity(), {}, 0, 0, 50},
      {"percent below -100", 50, -300, 0, 20, 0, 0, {}, 0, 0, 50},
  };
  for (const HealCase& c : cases) {
    CombatWorld cw;
    ASSERT_TRUE(combat_test::RecordDamageNumbers(cw));
    Entity& e = cw.MakeEntity("Target", 100);
    e.groupStats.baseStats.maxShield = 10;
    e.groupStats.baseStats.healingPercent = c.healingPercent;
    e.groupStats.baseStats.excessRecover = c.excessRecover;
    // Both checks carry the base stats set above into the final ones, so they must run before the
    // heal.
    e.TotalStatsCheck();
    e.EntityStatsCheck();
    // Assigning the whole struct also resets shield and temporary health to their defaults, so the
    // later values come from the heal alone.
    e.groupStats.currentStats = {.hp = c.hp};
    RecoveryInfo heal(e.gameObject().handle(), e.gameObject().handle());
    heal.hpRecovery = c.hpHeal;
    heal.shieldRecovery = c.shieldHeal;
    heal.tempHpRecovery = c.tempHpHeal;
    // Drops anything logged during setup, since the whole log is compared with the expected
    // numbers.
    cw.log.clear();
    RecoveryManager::OnRecovery(heal);
    EXPECT_EQ(cw.log, c.numbers) << c.what;
    EXPECT_FLOAT_EQ(e.groupStats.currentStats.tempHp, c.tempHpAfter) << c.what;
    EXPECT_FLOAT_EQ(e.groupStats.currentStats.shield, c.shieldAfter) << c.what;
    e.CurrentStatsCheck();
    EXPECT_FLOAT_EQ(e.groupStats.currentStats.hp, c.hpAfterStep) << c.what;
  }
}

TEST(RecoveryManager, InactiveTargetsAndHiddenNumbers) {
  CombatWorld cw;
  ASSERT_TRUE(combat_test::RecordDamageNumbers(cw));
  Entity& e = cw.MakeEntity("Target", 100);
  e.groupStats.currentStats.hp = 10;
  RecoveryInfo heal({}, e.gameObject().handle());  // a healer that is gone does not matter here
  heal.hpRecovery = 30;
  // Turns off only the number: health still goes from 10 to 40.
  heal.hasRecoveryInfo = false;
  cw.log.clear();
  RecoveryManager::SubmitRecovery(heal);
  EXPECT_TRUE(cw.log.empty());
  EXPECT_EQ(e.groupStats.currentStats.hp, 40);
  e.gameObject().SetActive(false);
  // The same heal on an inactive target changes nothing; otherwise health would reach 70.
  RecoveryManager::SubmitRecovery(heal);
  EXPECT_EQ(e.groupStats.currentStats.hp, 40);
}

TEST(RecoveryManager, MessagesRoundTripAndBadOnesFail) {
  RecoveryInfo heal;
  heal.position = {1.5f, -2, 7};
  heal.hpRecovery = 3;
  heal.shieldRecovery = 4;
  heal.tempHpRecovery = 5;
  const engine::net::ValueMap map = RecoveryManager::RecoveryMessage(heal);
  RecoveryInfo back;
  std::string error;
  ASSERT_TRUE(RecoveryManager::ReadRecoveryMessage(map, back, error));
  // Only x and y survive the trip: the 7 in z comes back as 0.
  EXPECT_EQ(back.position, (engine::Vec3{1.5f, -2, 0}));
  EXPECT_EQ(back.hpRecovery, 3);
  EXPECT_EQ(back.shieldRecovery, 4);
  EXPECT_EQ(back.tempHpRecovery, 5);

  // A string, an infinite float and an integer where a float is expected.
  const engine::net::ValueMap bad[] = {
      {{"hpRecovery", engine::net::Value(std::string("lots"))}},
      {{"hitPointX", engine::net::Value(std::numeric_limits<float>::infinity())}},
      {{"shieldRecovery", engine::net::Value(std::int32_t(3))}},
  };
  for (const auto& m : bad) {
    // Cleared each time, so that a non-empty text must come from this message.
    error.clear();
    EXPECT_FALSE(RecoveryManager::ReadRecoveryMessage(m, back, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
