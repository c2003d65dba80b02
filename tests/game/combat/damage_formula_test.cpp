/*
 * Checks the damage formula with scripted random rolls, then the message that carries a DamageInfo
 * between peers. Each table row gives the attacker's and target's stats, the target's current
 * stats, the rolls and the expected amount and flags; one parameterised test runs ComputeDamage on
 * it and requires that exactly those rolls were used. The message test writes a DamageInfo and
 * reads it back, then alters one part at a time and expects the reader to refuse it.
 */
#include <cmath>
#include <deque>

#include <gtest/gtest.h>

#include "game/combat/damage_compute_info.h"
#include "game/combat/damage_formula.h"
#include "game/combat/damage_message.h"

using game::ComputeDamage;
using game::CurrentStats;
using game::DamageInfo;
using game::EntityStats;

namespace {

// Rolls handed out in order; running out is a test fault (the formula rolled more than expected).
struct Rolls {
  // Taken from the front. The order is part of what a row asserts: the critical roll comes first,
  // and a dodge roll follows when the target has an invincibleRate.
  std::deque<float> values;
  int used = 0;
  float operator()() {
    ++used;
    if (values.empty()) {
      ADD_FAILURE() << "unexpected roll";
      // Lets the formula finish after the failure is recorded, so the remaining checks still
      // report.
      return 50;
    }
    float v = values.front();
    values.pop_front();
    return v;
  }
};

struct Case {
  const char* name;
  float damage;
  float criticalRate, criticalDamage;
  EntityStats attacker, target;
  CurrentStats current;
  std::deque<float> rolls;
  float expected;
  bool crit;
  bool onDamage = true;
};

// The names must be ones FindStatsField knows, since its result is used without a check. Fields
// not listed keep their defaults.
EntityStats Stats(std::initializer_list<std::pair<const char*, float>> values) {
  EntityStats s;
  for (auto [name, v] : values) game::FindStatsField(name)->Set(s, v);
  return s;
}

class DamageFormula : public ::testing::TestWithParam<Case> {};

TEST_P(DamageFormula, Steps) {
  const Case& c = GetParam();
  DamageInfo info;
  info.damage = c.damage;
  info.criticalRate = c.criticalRate;
  info.criticalDamage = c.criticalDamage;
  Rolls rolls{c.rolls};
  // Passed by reference so the rolls are taken from this object; a copy would leave the deque full
  // and fail the leftover check below.
  ComputeDamage(info, c.attacker, c.target, c.current, std::ref(rolls));
  ASSERT_TRUE(info.damageComputeInfo);
  EXPECT_FLOAT_EQ(info.damage, c.expected);
  EXPECT_EQ(info.damageComputeInfo->isCrit, c.crit);
  EXPECT_EQ(info.damageComputeInfo->isOnDamage, c.onDamage);
  EXPECT_TRUE(rolls.values.empty()) << "rolls left over";
}

const EntityStats kNone;
const CurrentStats kFull{.hp = 100};
const EntityStats kHp100 = Stats({{"maxHp", 100}});

// Rolls succeed strictly below the rate: 29 dodges a rate of 30, 30 does not. Flat resistance
// leaves at least 1 (5 - 20 gives 1), while resistancesPercent can reach 0 and is held between
// -300 and 100, so -1000 still gives 40. The brisoltMedal bonus needs 75 of 100 health. The
// dravina row adds hp, shield and tempHp to 15 of 100, under its 20, and the execution's 1e9 is
// halved by defense 100 to 5e8. The invincible row uses up its roll but reports no crit.
INSTANTIATE_TEST_SUITE_P(
    Table, DamageFormula,
    ::testing::Values(
        Case{"plain", 10, 0, 200, kNone, kHp100, kFull, {0}, 10, false},
        Case{"rate0NeverCrits", 10, 0, 200, kNone, kHp100, kFull, {0}, 10, false},
        Case{"rate100Crits", 10, 100, 200, kNone, kHp100, kFull, {99.99f}, 20, true},
        Case{"rate100MissesAtExactly100", 10, 100, 200, kNone, kHp100, kFull, {100}, 10, false},
        Case{"critDamage150", 10, 100, 150, kNone, kHp100, kFull, {0}, 15, true},
        Case{"defense100Halves", 10, 0, 0, kNone, Stats({{"maxHp", 100}, {"defense", 100}}), kFull, {50}, 5, false},
        Case{"defenseMinus100", 10, 0, 0, kNone, Stats({{"maxHp", 100}, {"defense", -100}}), kFull, {50}, 15, false},
        Case{"resistancesLeaveOne", 5, 0, 0, kNone, Stats({{"maxHp", 100}, {"resistances", 20}}), kFull, {50}, 1, false},
        Case{"negativeRawIsOneAfterArmour", -50, 0, 0, kNone, kHp100, kFull, {50}, 1, false},
        Case{"percent50", 10, 0, 0, kNone, Stats({{"resistancesPercent", 50}}), kFull, {50}, 5, false},
        Case{"percent100", 10, 0, 0, kNone, Stats({{"resistancesPercent", 150}}), kFull, {50}, 0, false},
        Case{"percentMinus100", 10, 0, 0, kNone, Stats({{"resistancesPercent", -100}}), kFull, {50}, 20, false},
        Case{"percentMinus300", 10, 0, 0, kNone, Stats({{"resistancesPercent", -300}}), kFull, {50}, 40, false},
        Case{"percentBelowMinus300", 10, 0, 0, kNone, Stats({{"resistancesPercent", -1000}}), kFull, {50}, 40, false},
        Case{"dodged", 10, 0, 0, kNone, Stats({{"invincibleRate", 30}}), kFull, {50, 29}, 0, false},
        Case{"notDodged", 10, 0, 0, kNone, Stats({{"invincibleRate", 30}}), kFull, {50, 30}, 10, false},
        Case{"crystalVsElite", 10, 0, 0, Stats({{"crystalVeskel", 50}}), Stats({{"isElite", 1}}), kFull, {50}, 15, false},
        Case{"crystalVsPlain", 10, 0, 0, Stats({{"crystalVeskel", 50}}), kNone, kFull, {50}, 10, false},
        Case{"brisoltAt75", 10, 0, 0, Stats({{"brisoltMedal", 100}}), kHp100, CurrentStats{.hp = 75}, {50}, 20, false},
        Case{"brisoltAt74", 10, 0, 0, Stats({{"brisoltMedal", 100}}), kHp100, CurrentStats{.hp = 74}, {50}, 10, false},
        Case{"dravinaExecutesElite", 10, 0, 0, Stats({{"dravina", 20}}), Stats({{"maxHp", 100}, {"isElite", 1}, {"defense", 100}}),
             CurrentStats{.hp = 5, .shield = 5, .tempHp = 5}, {50}, 5e8f, true},
        Case{"dravinaSparesPlain", 10, 0, 0, Stats({{"dravina", 20}}), kHp100, CurrentStats{.hp = 15}, {50}, 10, false},
        Case{"invincibleAbsorbs", 10, 100, 200, kNone, Stats({{"invincible", 1}}), kFull, {0}, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamageFormula, NanStatsNeverGiveANanHit) {
  DamageInfo info;
  info.damage = std::nanf("");
  ComputeDamage(info, {}, {}, {}, [] { return 50.0f; });
  // NaN compares unequal to everything, so this check also fails if NaN gets through.
  EXPECT_EQ(info.damage, 0);
}

}  // namespace

namespace {

TEST(DamageMessage, RoundTripAndPeerRecordsAreChecked) {
  using engine::net::Value;
  using engine::net::ValueArray;
  DamageInfo sent;
  sent.position = {1.5f, -2, 7};
  sent.damage = 12;
  sent.criticalRate = 5;
  sent.criticalDamage = 150;
  sent.procCoefficient = 0.5f;
  sent.damageCause = game::DamageCause::Entity;
  sent.hasDamageInfo = false;
  DamageInfo got;
  // Starts as the opposite of what is expected, so the check below proves that the reader wrote
  // it.
  bool isQueue = true;
  std::string error;
  game::DamageMessage m = game::WriteDamageMessage(sent);
  ASSERT_TRUE(game::ReadDamageMessage(m.numbers, m.flags, m.color, got, isQueue, error)) << error;
  EXPECT_EQ(got.position, (engine::Vec3{1.5f, -2, 0}));  // z does not travel
  EXPECT_EQ(got.damage, 12);
  EXPECT_EQ(got.criticalRate, 5);
  EXPECT_EQ(got.criticalDamage, 150);
  EXPECT_EQ(got.procCoefficient, 0.5f);
  EXPECT_EQ(got.damageCause, game::DamageCause::Entity);
  EXPECT_FALSE(got.hasDamageInfo);
  EXPECT_FALSE(got.damageComputeInfo);
  EXPECT_FALSE(isQueue);

  // Every flag and the compute info's colour come back as they went, the default colour without text.
  for (const char* color : {"#FFFFFF", "#b4ee00"}) {
    SCOPED_TRACE(color);
    // A raw number, to show that the cause survives the trip as its numeric value.
    sent.damageCause = static_cast<game::DamageCause>(6);
    sent.hasDamageInfo = true;
    sent.damageComputeInfo = game::DamageComputeInfo{.isOnDamage = false, .isCrit = true, .color = color};
    m = game::WriteDamageMessage(sent, true);
    EXPECT_EQ(m.color.empty(), std::string(color) == "#FFFFFF");
    ASSERT_TRUE(game::ReadDamageMessage(m.numbers, m.flags, m.color, got, isQueue, error)) << error;
    EXPECT_EQ(static_cast<int>(got.damageCause), 6);
    EXPECT_TRUE(got.hasDamageInfo);
    ASSERT_TRUE(got.damageComputeInfo);
    EXPECT_FALSE(got.damageComputeInfo->isOnDamage);
    EXPECT_TRUE(got.damageComputeInfo->isCrit);
    EXPECT_EQ(got.damageComputeInfo->color, color);
    EXPECT_TRUE(isQueue);
  }

  // The place goes in fixed point, the other numbers as integers when whole.
  sent.damage = 12.25f;
  // 12.25 has to keep its fraction while 150, being whole, may travel as an integer; both must
  // read back as exact values.
  m = game::WriteDamageMessage(sent);
  ASSERT_TRUE(game::ReadDamageMessage(m.numbers, m.flags, m.color, got, isQueue, error)) << error;
  EXPECT_EQ(got.damage, 12.25f);
  EXPECT_EQ(got.criticalDamage, 150);
  const ValueArray six = m.numbers;
  // Each copy spoils one of the six numbers: text, NaN, a float where the place needs fixed point,
  // and a place that fits 32 bits but is too far away.
  ValueArray withText = six, withNan = six, withFloatPlace = six, farOff = six;
  withText[2] = Value(std::string("9"));
  withNan[2] = Value(std::nanf(""));
  withFloatPlace[0] = Value(1.5f);
  farOff[1] = Value(std::int32_t(2000000000));
  // The rows after the spoiled copies have five or seven numbers instead of six, flag values the
  // reader does not accept, and colour texts that are not a # with six hex digits; "#12345G" has
  // the right length but a wrong last digit.
  const struct {
    ValueArray numbers;
    std::int32_t flags;
    const char* color;
  } bad[] = {
      {withText, 2, ""}, {withNan, 2, ""}, {withFloatPlace, 2, ""}, {farOff, 2, ""}, {ValueArray(5, Value(1)), 2, ""},
      {ValueArray(7, Value(1)), 2, ""}, {six, 0x100, ""}, {six, -1, ""}, {six, 1, ""},
      {six, 0x10, "red"}, {six, 0x10, "#12345G"},
  };
  for (const auto& b : bad) {
    // The string is shared by all rows, so text left from an earlier refusal would satisfy the
    // check that an error was given.
    error.clear();
    EXPECT_FALSE(game::ReadDamageMessage(b.numbers, b.flags, b.color, got, isQueue, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
