#include <gtest/gtest.h>

#include "game/combat/sync_buff_info.h"
#include "tests/game/combat/combat_test_support.h"

using engine::net::Value;
using game::SyncBuffInfo;

namespace {

TEST(SyncBuffInfo, TheMapCarriesPositionIdStackAndIconPriority) {
  combat_test::CombatWorld cw;
  game::Entity& e = cw.MakeEntity("Hero", 100);
  game::BuffHandler& buffs = combat_test::CombatWorld::Buffs(e);
  auto shown = std::make_shared<game::BuffData>();
  shown->id = "Shown";
  shown->priority = 4;
  shown->iconPriority = 9;
  game::BuffManager::instance()->BuffDatasList.push_back(shown);
  game::BuffInfo info(shown, e.gameObject().handle(), e.gameObject().handle());
  info.curStack = 2;
  buffs.SetBuff(info);
  const auto map = SyncBuffInfo::BuildBuffMap(buffs);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(*map.at("1").TryGet<std::string>(), R"({"id":"Shown","stack":2,"priority":9})");

  // The copy's list, rebuilt from a peer's map: bad entries are skipped, the rest apply in
  // position order (not the text order of the keys), an unknown id has no definition.
  engine::net::ValueMap received{
      {"0", Value(std::string(R"({"id":"Shown","stack":3,"priority":9})"))},
      {"1", Value(std::string("{"))},
      {"2", Value(std::string(R"({"id":"Shown","stack":1.5})"))},
      {"3", Value(std::string(R"({"id":"Shown","stack":"2"})"))},
      {"4", Value(7)},
      {"x", Value(std::string(R"({"id":"Shown","stack":1})"))},
      {"5", Value(std::string(R"({"id":"Shown","stack":4294967296})"))},
      {"10", Value(std::string(R"({"id":"Unknown","stack":1,"priority":1})"))},
      {"9", Value(std::string(R"({"id":"TestRecorder","stack":1})"))},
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
