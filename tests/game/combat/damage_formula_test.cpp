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
  std::deque<float> values;
  int used = 0;
  float operator()() {
    ++used;
    if (values.empty()) {
      ADD_FAILURE() << "unexpected roll";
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
  EXPECT_EQ(info.damage, 0);
}

TEST(DamageComputeInfoJson, RoundTripAndPeerTextNeverThrows) {
  game::DamageComputeInfo sent{.isOnDamage = false, .isCrit = true, .color = "#FF8800"};
  std::optional<game::DamageComputeInfo> got;
  std::string error;
  ASSERT_TRUE(game::ParseDamageComputeInfo(sent.ToJson(), got, error));
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->isOnDamage);
  EXPECT_TRUE(got->isCrit);
  EXPECT_EQ(got->color, "#FF8800");

  ASSERT_TRUE(game::ParseDamageComputeInfo("", got, error));
  EXPECT_FALSE(got);  // the empty text is "none"
  ASSERT_TRUE(game::ParseDamageComputeInfo(R"({"isCrit": true})", got, error));
  EXPECT_TRUE(got->isOnDamage);  // a missing key keeps its default
  // A peer's text nested past the cap or over the size limit is refused before it is parsed.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string huge = R"({"color": ")" + std::string(70000, 'x') + R"("})";
  const std::string bads[] = {"{", "[]", "null", "7", R"({"isCrit": 1})", R"({"color": "red"})", R"({"color": "#12345G"})",
                              "\xff\xfe", R"({"isOnDamage": "yes"})", deep, huge};
  for (const std::string& bad : bads) {
    error.clear();
    EXPECT_FALSE(game::ParseDamageComputeInfo(bad, got, error)) << bad.substr(0, 40);
    EXPECT_FALSE(error.empty()) << bad.substr(0, 40);
  }
}

}  // namespace

namespace {

TEST(DamageMessage, RoundTripAndPeerRecordsAreChecked) {
  using engine::net::Value;
  DamageInfo sent;
  sent.position = {1.5f, -2, 7};
  sent.damage = 12;
  sent.criticalRate = 5;
  sent.criticalDamage = 150;
  sent.procCoefficient = 0.5f;
  DamageInfo got;
  std::string error;
  ASSERT_TRUE(game::ReadDamageMessage(game::DamageHookMessage(sent), 2, false, "", got, error)) << error;
  EXPECT_EQ(got.position, (engine::Vec3{1.5f, -2, 0}));  // z does not travel
  EXPECT_EQ(got.damage, 12);
  EXPECT_EQ(got.criticalDamage, 150);
  EXPECT_EQ(got.procCoefficient, 0.5f);
  EXPECT_EQ(got.damageCause, game::DamageCause::Entity);
  EXPECT_FALSE(got.hasDamageInfo);
  EXPECT_FALSE(got.damageComputeInfo);

  const struct {
    engine::net::ValueMap hook;
    std::int32_t cause;
    const char* json;
  } bad[] = {
      {{{"damage", Value(std::string("9"))}}, 2, ""},
      {{{"damage", Value(std::nanf(""))}}, 2, ""},
      {{{"hitPointX", Value(std::int32_t(1))}}, 2, ""},
      {{}, 8, ""},
      {{}, -1, ""},
      {{}, 2, "not json"},
  };
  for (const auto& b : bad) {
    error.clear();
    EXPECT_FALSE(game::ReadDamageMessage(b.hook, b.cause, true, b.json, got, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
