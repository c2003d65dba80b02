#include <gtest/gtest.h>

#include "game/combat/buff_manager.h"
#include "game/combat/sync_buff_info.h"
#include "tests/game/combat/combat_test_support.h"

using engine::net::Value;
using game::SyncBuffInfo;

namespace {

using engine::net::ValueArray;

Value Entry(Value buff, Value stack) { return Value(ValueArray{std::move(buff), std::move(stack)}); }

TEST(SyncBuffInfo, TheMapCarriesPositionBuffNumberAndStack) {
  combat_test::CombatWorld cw;
  game::Entity& e = cw.MakeEntity("Hero", 100);
  game::BuffHandler& buffs = combat_test::CombatWorld::Buffs(e);
  auto shown = std::make_shared<game::BuffData>();
  shown->id = "Shown";
  shown->iconPriority = 9;
  game::BuffManager::instance()->BuffDatasList.push_back(shown);
  game::BuffInfo info(shown, e.gameObject().handle(), e.gameObject().handle());
  info.curStack = 2;
  buffs.SetBuff(info);
  const auto map = SyncBuffInfo::BuildBuffMap(buffs);
  ASSERT_EQ(map.size(), 2u);
  // A registered id goes as its number, which names it back.
  const auto& entry = *map.at("1").TryGet<ValueArray>();
  ASSERT_EQ(entry.size(), 2u);
  ASSERT_TRUE(entry[0].Is<std::int32_t>());
  EXPECT_EQ(*game::BuffManager::BuffIdOfRef(entry[0]), "Shown");
  EXPECT_EQ(entry[1], Value(std::int32_t(2)));
  const Value shownRef = entry[0];

  // The copy's list, rebuilt from a peer's map: bad entries are skipped, the rest apply in
  // position order (not the text order of the keys), an unknown id has no definition.
  engine::net::ValueMap received{
      {"0", Entry(shownRef, Value(std::int32_t(3)))},
      {"1", Value(std::string("{"))},
      {"2", Entry(shownRef, Value(1.5f))},
      {"3", Entry(Value(std::int32_t(100000)), Value(std::int32_t(1)))},
      {"4", Value(ValueArray{shownRef})},
      {"x", Entry(shownRef, Value(std::int32_t(1)))},
      {"5", Entry(Value(1.0f), Value(std::int32_t(1)))},
      {"10", Entry(Value(std::string("Unknown")), Value(std::int32_t(1)))},
      {"9", Entry(Value(std::string(combat_test::kRecorderBuff)), Value(std::int32_t(1)))},
  };
  EXPECT_EQ(SyncBuffInfo::ApplyBuffMap(buffs, received), 6);
  ASSERT_EQ(buffs.buffList.size(), 3u);
  EXPECT_EQ(buffs.buffList[0]->buffData, shown);
  EXPECT_EQ(buffs.buffList[0]->curStack, 3);
  EXPECT_FALSE(buffs.buffList[0]->creator);
  EXPECT_EQ(buffs.buffList[1]->buffData->id, combat_test::kRecorderBuff);
  EXPECT_EQ(buffs.buffList[2]->buffData, nullptr);
}

}  // namespace
