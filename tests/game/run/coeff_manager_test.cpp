#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/run/coeff_manager.h"
#include "tests/game/combat/combat_test_support.h"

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
  cw.world.Tick(49);
  EXPECT_EQ(game::CoeffManager::PlayerCount(), 2);  // counted again at the next second
  cw.world.Tick(2);                                  // whatever the float sum of the steps
  EXPECT_EQ(game::CoeffManager::PlayerCount(), 1);
}

}  // namespace
