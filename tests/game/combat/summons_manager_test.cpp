/*
 * Drives CreateSummon in a live offline world and reads the outcome from the creator's
 * summonDictionary, the returned object and the captured log lines. Members build the setting in
 * order: registered types, managers, log listener, then one creator that has already ticked. The
 * tests lean on pooling: PushEntity parks a summon, and the next Summon must hand back the same
 * object, set up again from its template and its handler's inherit settings.
 */
#include "game/combat/summons_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/render/render_service.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "game/combat/summon_handler.h"
#include "game/core/core_types.h"
#include "game/core/pooled_object.h"
#include "tests/game/combat/combat_test_support.h"

namespace {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Handle;
using game::Entity;
using game::SummonHandler;
using game::SummonsManager;

constexpr const char* kSummon = "TestSummon";  // the authored template: maxAmount 2, inherits 0.5

// A creator of base maxHp 200 (20 a level), attack 10 (2 a level) and money 20 at level 5, in the offline
// room with the game's managers, summoning the authored test summon.
struct Summons : ::testing::Test {
  CombatWorld cw;
  // These bools exist for their side effects: members initialize in declaration order, so the
  // comma expression registers the types before a later member creates an object that carries
  // them.
  bool types = (game::RegisterCoreTypes(cw.world.registry()), engine::physics::RegisterPhysicsTypes(cw.world.registry()),
                engine::render::RegisterRenderTypes(cw.world.registry()), true);
  bool offline = combat_test::RecordDamageNumbers(cw);
  bool managed = (combat_test::AddManagers(cw), cw.world.CreateObject("Summons").AddComponent<SummonsManager>(), true);
  std::vector<std::string> lines;
  // Registered before the creator is made, so its first frame is heard too. Only plain Log lines
  // are kept; warnings and errors never reach lines.
  int listener = cw.world.log().AddListener([this](std::string_view m, engine::LogType type, std::string_view) {
    if (type == engine::LogType::Log) lines.emplace_back(m);
  });
  Entity& creator = MakeCreator();

  Entity& MakeCreator() {
    Entity& e = cw.MakeEntity("Caller", 200);
    e.groupStats.levelStats.maxHp = 20;
    e.groupStats.baseStats.attack = 10;
    e.groupStats.levelStats.attack = 2;
    e.entityLevel.level = 5;
    e.groupStats.currentStats.money = 20;
    cw.world.Tick();  // the creator starts (and initializes itself) before it summons
    return e;
  }
  GameObject* Summon() { return SummonsManager::CreateSummon(&creator.gameObject(), kSummon, {1, 2, 0}); }
  std::vector<Handle<GameObject>> List() { return creator.summonDictionary[kSummon].activeSummons; }
  // Matches a whole line, not a part, among everything kept since the last clear.
  bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  static bool Parked(const GameObject& o) { return !o.activeSelf() && o.Get<game::PooledObject>().parked; }
};

TEST_F(Summons, TheCapPushesOutTheOldestIntoThePool) {
  GameObject* first = Summon();
  GameObject* second = Summon();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(List(), (std::vector{first->handle(), second->handle()}));
  EXPECT_TRUE(Logged("当前数量: 1 最大数量: 2"));
  EXPECT_FALSE(Logged("TestSummon 已经达到了最大上限, 删除旧的召唤新的"));

  // The third pushes out the first, whose object comes straight back out of the pool.
  GameObject* third = Summon();
  // The same pointer shows the order of work: the oldest is parked first, and only then is an
  // object taken from the pool.
  EXPECT_EQ(third, first);
  EXPECT_EQ(List(), (std::vector{second->handle(), third->handle()}));
  EXPECT_TRUE(Logged("当前数量: 2 最大数量: 2"));
  EXPECT_TRUE(Logged("召唤物 ID TestSummon 被移除！"));
  EXPECT_TRUE(Logged("TestSummon 已经达到了最大上限, 删除旧的召唤新的"));
  EXPECT_EQ(third->Position(), (engine::Vec3{1, 2, 0}));
  EXPECT_EQ(game::NetworkManager::instance()->objectPool.QueuedCount(kSummon), 0u);

  // A destroyed summon is dropped from the list before the count.
  cw.world.Destroy(*second);
  cw.world.Tick();
  // The line expected below was already logged above, so without this clear the check would pass
  // on the old one.
  lines.clear();
  EXPECT_FALSE(SummonsManager::IsSummonAmount(creator.gameObject(), kSummon));
  EXPECT_EQ(List(), (std::vector{third->handle()}));
  EXPECT_TRUE(Logged("当前数量: 1 最大数量: 2"));
}

// The first three fields are written to the pooled handler; the rest are what the entity must hold
// after its next reuse. Inheriting takes a share of the creator's base and level values: 0.5 of
// maxHp 200 and 20 a level gives 100 and 10. The money formula gives 20 / 40.0, the same 0.5. A
// zero, negative or unparsable share keeps the template's numbers.
struct InheritCase {
  const char* inheritHp;
  const char* inheritAttack;
  bool isInheritLevel;
  float baseMaxHp, levelMaxHp, baseAttack, levelAttack;
  int level;
};

TEST_F(Summons, InheritsFromTheCreatorOrKeepsItsOwnOnEveryReuse) {
  // Used by the cases that do not inherit the level: 3.7 is cut to 3, not rounded to 4.
  game::CoeffManager::statics().EnemyLevel = 3.7f;
  // The template: maxHp 50 (10 a level), attack 4 (1 a level). The cases run in order on one
  // pooled summon, so a case that keeps the template's values follows one that inherited.
  const InheritCase cases[] = {
      {"0.5", "0.5", true, 100, 10, 5, 1, 5},
      {"0", "-1", false, 50, 10, 4, 1, 3},
      {"{entity.money} / 40.0", "1", true, 100, 10, 10, 2, 5},
      {"oops(", "0.5", false, 50, 10, 5, 1, 3},
  };
  GameObject* summon = Summon();
  ASSERT_TRUE(summon);
  for (const auto& c : cases) {
    SummonHandler& handler = summon->Get<SummonHandler>();
    handler.inheritHp = c.inheritHp;
    handler.inheritAttack = c.inheritAttack;
    handler.isInheritLevel = c.isInheritLevel;
    // The settings are changed before parking, since they are read when the object is summoned
    // again; the assertion below makes sure the edits were not made on some other object.
    summon->Get<Entity>().PushEntity();
    ASSERT_EQ(Summon(), summon) << c.inheritHp;
    const Entity& e = summon->Get<Entity>();
    const game::GroupStats& s = e.groupStats;
    EXPECT_FLOAT_EQ(s.baseStats.maxHp, c.baseMaxHp) << c.inheritHp;
    EXPECT_FLOAT_EQ(s.levelStats.maxHp, c.levelMaxHp) << c.inheritHp;
    EXPECT_FLOAT_EQ(s.baseStats.attack, c.baseAttack) << c.inheritAttack;
    EXPECT_FLOAT_EQ(s.levelStats.attack, c.levelAttack) << c.inheritAttack;
    EXPECT_EQ(e.entityLevel.level, c.level) << c.inheritHp;
    EXPECT_FLOAT_EQ(s.currentStats.hp, 50) << "health comes from the template's base block: " << c.inheritHp;
  }
  // The inherited values reach the final block at the next recomputation.
  summon->Get<SummonHandler>().inheritHp = "0.5";
  summon->Get<SummonHandler>().isInheritLevel = true;
  summon->Get<Entity>().PushEntity();
  Summon();
  cw.world.Tick();
  // Level 1 adds nothing, so level 5 counts four steps: 100 + 10 * 4 = 140.
  EXPECT_FLOAT_EQ(summon->Get<Entity>().groupStats.entityStats.maxHp, 100 + 10 * 4);
}

TEST_F(Summons, AnEnemyLevelBeyondTheIntegerRangeGivesTheHighestLevel) {
  GameObject* summon = Summon();
  ASSERT_TRUE(summon);
  summon->Get<SummonHandler>().isInheritLevel = false;
  // 3e9 lies beyond a 32-bit int's 2147483647, so the value has to be limited while it is still a
  // float; converting it or NaN directly is undefined. Below the range and NaN both end at level
  // 1.
  const struct {
    float enemyLevel;
    int level;
  } cases[] = {{3e9f, game::EntityLevel::kMaxLevel}, {-3e9f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    game::CoeffManager::statics().EnemyLevel = c.enemyLevel;
    summon->Get<Entity>().PushEntity();
    ASSERT_EQ(Summon(), summon);
    EXPECT_EQ(summon->Get<Entity>().entityLevel.level, c.level) << c.enemyLevel;
  }
}

TEST_F(Summons, ASummonWithoutACreatorIsParked) {
  GameObject* summon = Summon();
  GameObject* kept = Summon();
  ASSERT_TRUE(summon && kept);
  // Without a creator: at once.
  SummonHandler& handler = summon->Get<SummonHandler>();
  handler.creator = {};
  // No tick follows: Initialize itself has to park a summon whose creator is empty.
  handler.Initialize();
  EXPECT_TRUE(Parked(*summon));

  // A creator that is parked or destroyed: at the next check, within a second.
  creator.gameObject().SetActive(false);
  // 50 frames of 0.02 s make up the full second that the periodic check may take.
  cw.world.Tick(50);
  EXPECT_TRUE(Parked(*kept));
  EXPECT_EQ(SummonsManager::CreateSummon(nullptr, kSummon, {}), nullptr);

  creator.gameObject().SetActive(true);
  GameObject* orphan = Summon();
  ASSERT_TRUE(orphan);
  cw.world.Destroy(creator.gameObject());
  cw.world.Tick(50);
  EXPECT_TRUE(Parked(*orphan));
}

TEST_F(Summons, TheCreatorsItemsButMonsterOnesAreCopiedOneByOneAfterAQuarterSecond) {
  auto& registry = cw.world.CreateObject("ItemManager").AddComponent<game::ItemManager>();
  using Items = std::vector<std::pair<std::string, int>>;
  const Items given{{"Ring", 2}, {"Fang", 1}, {"Bell", 3}, {"Cape", 1}};
  for (const auto& [id, amount] : given) {
    registry.ItemDatasList.push_back(std::make_shared<game::ItemData>(
        id, id, "", id == "Fang" ? game::ItemRarity::Monster : game::ItemRarity::Yellow));
  }
  auto& held = creator.gameObject().AddComponent<game::ItemHandler>();
  for (const auto& [id, amount] : given)
    held.GiveItem(game::ItemInfo(game::ItemManager::GetItemData(id), creator.gameObject().handle()), amount);

  GameObject* summon = Summon();
  ASSERT_TRUE(summon);
  // Lists the copies in order and checks that each belongs to the summon, not to the creator it
  // came from.
  auto copied = [&] {
    Items out;
    for (const auto& item : summon->Get<game::ItemHandler>().itemList) {
      EXPECT_EQ(item->creator, summon->handle());
      out.emplace_back(item->itemData->id, item->curAmount);
    }
    return out;
  };
  // Frames of 0.02 s: the first at 0.26 s, then at least 0.025 s apart.
  cw.world.Tick(12);
  EXPECT_EQ(copied(), Items{});
  cw.world.Tick(1);
  EXPECT_EQ(copied(), (Items{{"Ring", 2}}));
  // The creator now holds 6 Capes, yet the copy below has 1: the amounts were fixed before this
  // gift.
  held.GiveItem(game::ItemInfo(game::ItemManager::GetItemData("Cape"), creator.gameObject().handle()), 5);
  cw.world.Tick(1);
  EXPECT_EQ(copied(), (Items{{"Ring", 2}}));
  cw.world.Tick(10);
  EXPECT_EQ(copied(), (Items{{"Ring", 2}, {"Bell", 3}, {"Cape", 1}}));

  // Without isInheritItem a re-used summon starts and stays empty.
  summon->Get<SummonHandler>().isInheritItem = false;
  summon->Get<Entity>().PushEntity();
  ASSERT_EQ(Summon(), summon);
  cw.world.Tick(30);
  EXPECT_EQ(copied(), Items{});
}

}  // namespace
