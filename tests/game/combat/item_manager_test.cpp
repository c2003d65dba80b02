/*
 * Checks how items are sorted, coloured, priced, found, unlocked and listed, and how the enemies'
 * item table grows. Sorting and rarity lookups run on bare values; the other tests need a world
 * with managers, because the static ItemManager calls act on the component placed there. Fixture
 * tests write ItemDatasList by hand before the call under test and never tick, while the last test
 * ticks a world of its own to read the authored list. Effects are then read where a player would
 * meet them: the message bar, the prompts, the codex page and the saved profile.
 */
#include <fstream>
#include <iterator>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/net/remote_call_table.h"
#include "engine/reflect/registry.h"
#include "game/combat/item_manager.h"
#include "game/core/tool_manager.h"
#include "game/ui/game_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "tests/game/combat/combat_test_support.h"

using combat_test::CombatWorld;
using game::Entity;
using game::ItemData;
using game::ItemManager;
using game::ItemRarity;

namespace {

// The name is the id plus a suffix, so an expected text shows whether the code printed the name or
// the id. Tags default to none, which leaves the item out of the evolve draw and unlocked in the
// codex.
std::shared_ptr<ItemData> Item(const std::string& id, ItemRarity rarity, std::vector<std::string> tags = {}) {
  auto data = std::make_shared<ItemData>(id, id + "名", "", rarity);
  data->tags = std::move(tags);
  return data;
}

// Joins the ids without a separator, so a whole order compares as one short string.
std::string Ids(const std::vector<std::shared_ptr<const ItemData>>& list) {
  std::string out;
  for (const auto& d : list) out += d->id;
  return out;
}

TEST(ItemManager, TheQuicksortOrdersByRarityAndFixesTheOrderOfEqualRarities) {
  std::vector<std::shared_ptr<const ItemData>> list;
  const std::pair<const char*, ItemRarity> items[] = {{"a", ItemRarity::Yellow}, {"b", ItemRarity::White},
                                                      {"c", ItemRarity::Miracle}, {"d", ItemRarity::White},
                                                      {"e", ItemRarity::Yellow}, {"f", ItemRarity::White},
                                                      {"g", ItemRarity::Yellow}};
  for (const auto& [id, rarity] : items) list.push_back(Item(id, rarity));
  // The expected order follows from moving rarities strictly below the last element's to the
  // front. With pivot g the list becomes b d f, g, e c a; then b d f turns into f b d, and e c a
  // into a e c. A stable sort, or a comparison that also moves equal rarities, would give another
  // order among equals.
  ItemManager::QuickSort(list);
  // Not the stable order "bdfaegc": each pass swaps with the last element as pivot.
  EXPECT_EQ(Ids(list), "fbdgaec");
}

TEST(ItemManager, RarityColoursAndUnlockCosts) {
  // Rarity 7 falls back to the colours of rarity 0 but costs 0, so the cost has a default of its
  // own. Rarity 3 is the other one that costs nothing.
  const struct {
    int rarity;
    const char *color, *uiColor;
    int cost;
  } rows[] = {{0, "#FFFFFF", "#81A0F3", 1}, {1, "#FFBD4F", "#FFBF36", 1}, {2, "#FF78FF", "#C05DFF", 2},
              {3, "#FF7FAA", "#FF7FAA", 0}, {7, "#FFFFFF", "#81A0F3", 0}};
  for (const auto& r : rows) {
    const auto rarity = static_cast<ItemRarity>(r.rarity);
    EXPECT_EQ(game::ToolManager::ColorToHex(ItemManager::GetRarityColor(rarity)), r.color) << r.rarity;
    EXPECT_EQ(game::ToolManager::ColorToHex(ItemManager::GetUIRarityColor(rarity)), r.uiColor) << r.rarity;
    EXPECT_EQ(ItemManager::GetUnLookCost(rarity), r.cost) << r.rarity;
  }
}

// Members initialise in the order they are declared, so the world exists first, then the managers,
// and the ItemManager last. Moving a line changes that start-up order.
struct ItemManagerTest : ::testing::Test {
  CombatWorld cw;
  bool offline = combat_test::RecordDamageNumbers(cw);
  // The comma expression runs AddManagers for its effect and stores true, which lets the call take
  // its place among the member initialisers.
  bool managed = (combat_test::AddManagers(cw), true);
  ItemManager& items = cw.world.CreateObject("ItemManager").AddComponent<ItemManager>();

  // Copies the message bar's texts, oldest first, so a later message can't alter the vector being
  // compared.
  static std::vector<std::string> Bar() {
    const auto& m = game::UIManager::instance()->messageHandler.Get()->messages;
    return {m.begin(), m.end()};
  }
  // Emplacing replaces whatever profile was there, so found items, unlocks and points start from
  // their defaults. The reference points into the manager's optional and dies with the next
  // emplace, so a test calls this once, before it finds or unlocks anything.
  static game::ArchiveData& Profile() {
    auto* archive = game::ArchiveManager::instance();
    archive->archiveData.emplace();
    archive->archiveData->id = "player1";
    return *archive->archiveData;
  }
};

TEST_F(ItemManagerTest, TheEnemySequenceIsTwoWhiteTwoYellowOneMiracleAndCyclesThroughTheTable) {
  const char* evolve = ItemManager::kEvolveTag;
  // W3 lacks the tag and X has a rarity outside the sequence, so neither may be drawn. Two tagged
  // White and two tagged Yellow items fill their slots exactly, whatever the draw order; of the
  // two Miracles one is left out.
  items.ItemDatasList = {Item("W1", ItemRarity::White, {evolve}), Item("Y1", ItemRarity::Yellow, {evolve}),
                         Item("W2", ItemRarity::White, {"其他", evolve}), Item("W3", ItemRarity::White),
                         Item("M1", ItemRarity::Miracle, {evolve}), Item("Y2", ItemRarity::Yellow, {evolve}),
                         Item("M2", ItemRarity::Miracle, {evolve}), Item("X", ItemRarity::Monster, {evolve})};
  ItemManager::InitializeEnemyItems();
  ASSERT_EQ(items.enemyItemList.size(), 5u);
  const ItemRarity order[] = {ItemRarity::White, ItemRarity::White, ItemRarity::Yellow, ItemRarity::Yellow,
                              ItemRarity::Miracle};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(items.enemyItemList[i]->rarity, order[i]) << i;
  // Two slots of one rarity must hold different items; the rarity check above would also accept
  // the same item twice.
  EXPECT_NE(items.enemyItemList[0], items.enemyItemList[1]);
  EXPECT_NE(items.enemyItemList[2], items.enemyItemList[3]);
  for (const auto& d : items.enemyItemList) EXPECT_TRUE(ItemManager::IsExistTag(*d, evolve)) << d->id;

  // Without the evolve extension a rise gives nothing.
  ItemManager::OnEnemyLevelUpGiveItem();
  EXPECT_TRUE(items.enemyItems.empty());

  game::CoeffManager::instance()->extendEvolve = true;
  // Six rises over five slots: the first five give one item each, and the sixth wraps to slot 0,
  // which then holds 2 and leaves the index at 1.
  for (int rise = 0; rise < 6; ++rise) ItemManager::OnEnemyLevelUpGiveItem();
  ASSERT_EQ(items.enemyItems.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(items.enemyItems[i].itemData, items.enemyItemList[i]) << i;
    EXPECT_EQ(items.enemyItems[i].amount, i == 0 ? 2 : 1) << i;
  }
  EXPECT_EQ(items.enemyItemIndex, 1);
  const ItemData& first = *items.enemyItemList[0];
  // Six messages for six effective rises; the earlier rise without the extension announced
  // nothing.
  ASSERT_EQ(Bar().size(), 6u);
  EXPECT_EQ(Bar().back(), "<color=#C05DFF>怪物进化了, 获得了</color><color=#FFFFFF>" + first.itemName + "</color>");

  // A new run starts a new table.
  ItemManager::InitializeEnemyItems();
  EXPECT_TRUE(items.enemyItems.empty());
  EXPECT_EQ(items.enemyItemIndex, 0);
}

TEST_F(ItemManagerTest, TheEnemyItemTableIsTakenFromTheMasterOnly) {
  items.ItemDatasList = {Item("A", ItemRarity::White), Item("B", ItemRarity::Yellow)};
  items.enemyItems = {{items.ItemDatasList[0], 1}};
  // A is a plain known amount, B is far above the peer limit, and C and D name no defined item, D
  // with a count of 0 besides.
  const engine::net::ValueMap table{{"A", engine::net::Value(std::int32_t{3})},
                                    {"B", engine::net::Value(std::int32_t{2000000000})},
                                    {"C", engine::net::Value(std::int32_t{1})},
                                    {"D", engine::net::Value(std::int32_t{0})}};
  // Controlling the view is not enough: without the master flag the table is dropped and A keeps
  // its amount of 1.
  ItemManager::SyncEnemyItems(engine::net::RemoteCallInfo{.sender = 2, .senderControlsView = true}, table);
  ASSERT_EQ(items.enemyItems.size(), 1u);
  EXPECT_EQ(items.enemyItems[0].amount, 1);
  ItemManager::SyncEnemyItems(
      engine::net::RemoteCallInfo{.sender = 1, .senderControlsView = true, .senderIsMaster = true}, table);
  // An accepted table replaces the old one instead of adding to it, so A is 3 and not 4. B is kept
  // but cut down to the limit.
  ASSERT_EQ(items.enemyItems.size(), 2u);
  EXPECT_EQ(items.enemyItems[0].amount, 3);
  EXPECT_EQ(items.enemyItems[1].itemData->id, "B");
  EXPECT_EQ(items.enemyItems[1].amount, ItemManager::kMaxPeerAmount);
  // The outgoing table has the same id-to-amount form as the incoming one and carries the limited
  // amount.
  EXPECT_EQ(items.EnemyItemsMessage(), (engine::net::ValueMap{{"A", engine::net::Value(std::int32_t{3})},
                                                              {"B", engine::net::Value(ItemManager::kMaxPeerAmount)}}));
}

TEST_F(ItemManagerTest, ShortListsYieldFewerEnemyItems) {
  items.ItemDatasList = {Item("W1", ItemRarity::White, {ItemManager::kEvolveTag}),
                         Item("M1", ItemRarity::Miracle, {ItemManager::kEvolveTag})};
  ItemManager::InitializeEnemyItems();
  // The second White slot and both Yellow slots are skipped, not filled with a repeat or another
  // rarity.
  EXPECT_EQ(Ids(items.enemyItemList), "W1M1");
}

TEST_F(ItemManagerTest, AFirstFindIsRecordedAndAnnouncedOnce) {
  game::ArchiveData& profile = Profile();
  const auto item = Item("Y", ItemRarity::Yellow);
  EXPECT_FALSE(ItemManager::IsFoundItem(*item));
  ItemManager::FoundItem(*item);
  // The repeated find must add neither a second record nor a second message.
  ItemManager::FoundItem(*item);
  EXPECT_TRUE(ItemManager::IsFoundItem(*item));
  EXPECT_EQ(profile.foundItem, std::vector<std::string>{"Y"});
  EXPECT_EQ(Bar(), std::vector<std::string>{"<color=#ff7faa>你发现了一个新的物品 </color><color=#FFBD4F>Y名</color>"});
  std::string error;
  // Reading the file back through the parser shows that the find reached the disk and not just the
  // profile in memory.
  std::ifstream file(cw.data.root() / "data.yml");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto saved = game::ArchiveData::FromYaml(text, error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->foundItem, std::vector<std::string>{"Y"});
}

TEST_F(ItemManagerTest, UnlockingPaysByRarityOrIsRefused) {
  game::ArchiveData& profile = Profile();
  // The points go 4, then 2 after the Miracle, 1 after the White one, still 1 after the repeat.
  // The second Miracle costs 2, more than is left, and is refused.
  profile.point = 4;
  const auto miracle = Item("M", ItemRarity::Miracle);
  const auto white = Item("W", ItemRarity::White);
  ItemManager::UnLookItem(*miracle);
  ItemManager::UnLookItem(*white);
  ItemManager::UnLookItem(*white);  // already unlocked: nothing is charged
  ItemManager::UnLookItem(*Item("M2", ItemRarity::Miracle));
  EXPECT_EQ(profile.point, 1);
  EXPECT_EQ(profile.unlockItem, (std::vector<std::string>{"M", "W"}));
  EXPECT_TRUE(ItemManager::IsUnLookItem(*white));
  std::vector<std::string> prompts;
  for (const auto& p : game::UIManager::instance()->prompts()) prompts.push_back(p.message);
  // Three prompts for four calls: the repeated unlock is silent. These texts use the UI colours,
  // while the message for a find uses the plain rarity colour.
  EXPECT_EQ(prompts, (std::vector<std::string>{"你成功解锁了 <color=#C05DFF>M名", "你成功解锁了 <color=#81A0F3>W名",
                                               "你持有的衡晶碎片不足以解锁这个物品!"}));
}

TEST_F(ItemManagerTest, TheCodexShowsFoundItemsLocksRestrictedOnesAndAlwaysShowsEnemyItems) {
  game::ArchiveData& profile = Profile();
  // Two points pay for exactly the two unlocks below, at 1 each, so the page's balance reads 1 and
  // then 0.
  profile.point = 2;
  const char* lock = ItemManager::kUnlockTag;
  // One item for each state the page can show: found, not found, locked, and Monster rarity.
  items.ItemDatasList = {Item("Found", ItemRarity::White), Item("Unseen", ItemRarity::White),
                         Item("Locked", ItemRarity::Yellow, {lock}), Item("Monster", ItemRarity::Monster)};
  ItemManager::FoundItem(*items.ItemDatasList[0]);
  // The unlock refreshes the page.
  ItemManager::UnLookItem(*Item("Other", ItemRarity::White));
  const game::GameMenuHandler& book = *game::UIManager::instance()->bookMenu.Get();
  EXPECT_EQ(book.textValue, "持有衡晶碎片: 1");
  using Entry = std::tuple<std::string, std::string, bool, bool>;
  std::vector<Entry> shown;
  for (const auto& e : book.codexItems) shown.emplace_back(e.id, e.title, e.isFound, e.isLook);
  // A locked entry hides its name and sets isLook. The Monster entry counts as found although no
  // find was recorded for it.
  EXPECT_EQ(shown, (std::vector<Entry>{{"Found", "Found名", true, false},
                                       {"Unseen", "未发现", false, false},
                                       {"Locked", "未解锁", false, true},
                                       {"Monster", "Monster名", true, false}}));
  // Unlocking reveals the name without a recorded find, and the entry keeps its place in the list.
  ItemManager::UnLookItem(*items.ItemDatasList[2]);
  EXPECT_EQ(book.codexItems[2].title, "Locked名");
  EXPECT_EQ(book.textValue, "持有衡晶碎片: 0");
}

TEST(ItemManagerAssets, TheAuthoredItemsLoadSortedAndNameBuffsThatExist) {
  CombatWorld cw;
  cw.world.CreateObject("ItemManager").AddComponent<ItemManager>();
  cw.world.Tick();
  const auto& list = ItemManager::GetItemDataList();
  // An empty list would let both loops below pass without checking anything.
  ASSERT_FALSE(list.empty());
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1]->rarity, list[i]->rarity);
  // An item names its buff only by id, so a mistyped id in the data shows up here.
  for (const auto& d : list) EXPECT_NE(game::BuffManager::GetBuffData(d->buffID), nullptr) << d->id;
  EXPECT_NE(ItemManager::GetItemData(Entity::kReviveItem), nullptr);
  EXPECT_NE(game::BuffManager::GetBuffData(Entity::kReviveBuff), nullptr);
  EXPECT_EQ(ItemData::GetStatsFields(cw.world.registry()).size(), 8u);
}

}  // namespace
