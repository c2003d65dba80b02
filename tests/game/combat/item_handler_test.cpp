#include <gtest/gtest.h>

#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"
#include "tests/game/combat/combat_test_support.h"

using combat_test::CombatWorld;
using game::BuffData;
using game::Entity;
using game::ItemData;
using game::ItemHandler;
using game::ItemInfo;
using game::ItemRarity;

namespace {

// Items "Stacked" (buff of maxStack 3) and "Ticking" (buff whose OnTick has no tick time and
// records into the holder's recorder), on a World whose registries hold them.
struct ItemHandlerTest : ::testing::Test {
  CombatWorld cw;
  game::ItemManager& items = cw.world.CreateObject("ItemManager").AddComponent<game::ItemManager>();

  ItemHandlerTest() {
    auto stacked = std::make_shared<BuffData>();
    stacked->id = "StackedBuff";
    stacked->maxStack = 3;
    stacked->isForever = true;
    auto ticking = std::make_shared<BuffData>();
    ticking->id = "TickingBuff";
    ticking->isForever = true;
    ticking->maxStack = 5;
    ticking->tickTime = 0;
    ticking->OnTick.push_back(std::make_shared<combat_test::RecordingModule>(game::BuffHook::OnTick));
    auto& buffs = game::BuffManager::instance()->BuffDatasList;
    buffs.push_back(stacked);
    buffs.push_back(ticking);
    items.ItemDatasList.push_back(Item("Stacked", "StackedBuff"));
    items.ItemDatasList.push_back(Item("Ticking", "TickingBuff"));
  }
  static std::shared_ptr<ItemData> Item(const std::string& id, const std::string& buff) {
    auto data = std::make_shared<ItemData>(id, id, "", ItemRarity::White);
    data->buffID = buff;
    return data;
  }
  // An entity with the recorder buff and an item component, started (so its own start-up has run).
  Entity& MakeHolder(std::vector<std::string> spawnItems = {}) {
    engine::GameObject& o = cw.world.CreateObject("Holder");
    o.SetTag("Entity");
    combat_test::AddRecordedBuffs(o, "Holder", &cw.log);
    o.AddComponent<ItemHandler>().spawnItemList = std::move(spawnItems);
    auto& e = o.AddComponent<Entity>();
    e.groupStats.baseStats.maxHp = 100;
    cw.world.Tick();
    return e;
  }
  static ItemHandler& Items(Entity& e) { return e.gameObject().Get<ItemHandler>(); }
  void Give(Entity& e, const std::string& id, int amount) {
    Items(e).GiveItem(ItemInfo(game::ItemManager::GetItemData(id), e.gameObject().handle()), amount);
  }
  static int Stack(Entity& e, const std::string& buff) {
    const game::BuffInfo* b = CombatWorld::Buffs(e).FindBuff(buff);
    return b ? b->curStack : -1;
  }
  int Ticks() const { return static_cast<int>(std::count(cw.log.begin(), cw.log.end(), "Holder.OnTick")); }
};

TEST_F(ItemHandlerTest, AGiveAddsBelowTheMaximumOnlyAndSetsTheBuffToTheCount) {
  Entity& e = MakeHolder();
  // Each row: the amount given, then the count held and the buff's stack (maxStack 3).
  const struct {
    int amount, count, stack;
  } gives[] = {{1, 1, 1}, {1, 2, 2}, {3, 5, 5}, {1, 6, 5}, {92, 98, 5}, {3, 101, 5}, {1, 101, 5}, {0, 101, 5}, {-4, 101, 5}};
  for (const auto& g : gives) {
    Give(e, "Stacked", g.amount);
    const ItemInfo* held = Items(e).FindItem("Stacked");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->curAmount, g.count) << "give " << g.amount;
    EXPECT_EQ(Stack(e, "StackedBuff"), g.stack) << "give " << g.amount;
  }
  EXPECT_EQ(Items(e).itemList.size(), 1u);
  // No definition gives nothing, and neither does a first give of no count.
  Items(e).GiveItem(ItemInfo(nullptr, e.gameObject().handle()));
  Give(e, "Ticking", 0);
  EXPECT_EQ(Items(e).itemList.size(), 1u);
}

TEST_F(ItemHandlerTest, TakingLeavesTheBuffUntilTheNextReSetAndTheLastUnitLeavesTheList) {
  Entity& e = MakeHolder();
  Give(e, "Stacked", 2);
  const ItemInfo stacked(game::ItemManager::GetItemData("Stacked"), e.gameObject().handle());
  Items(e).TakeItem(stacked);
  EXPECT_EQ(Items(e).FindItem("Stacked")->curAmount, 1);
  EXPECT_EQ(Stack(e, "StackedBuff"), 2);
  cw.world.Tick(50);  // one periodic re-set
  EXPECT_EQ(Stack(e, "StackedBuff"), 1);

  Items(e).TakeItem(stacked);
  EXPECT_EQ(Items(e).FindItem("Stacked"), nullptr);
  EXPECT_TRUE(Items(e).itemList.empty());
  cw.world.Tick(100);
  EXPECT_EQ(Stack(e, "StackedBuff"), 1) << "an item no longer held keeps its buff's last stack";
}

TEST_F(ItemHandlerTest, ABuffWithoutTickTimeTicksOnEveryGiveAndInTheReSetRoutineOnly) {
  Entity& e = MakeHolder({"Ticking", "Unknown", "Stacked"});
  // The start-up gave both known items and re-set them in the routine, 0.05 s apart.
  cw.world.Tick(10);
  EXPECT_EQ(Ticks(), 2);
  EXPECT_EQ(Stack(e, "TickingBuff"), 1);
  EXPECT_EQ(Stack(e, "StackedBuff"), 1);
  const std::size_t held = Items(e).itemList.size();
  EXPECT_EQ(held, 2u);

  cw.log.clear();
  e.Initialize({0, 0, 0});
  EXPECT_EQ(Ticks(), 2) << "the give and the routine's first item";
  cw.world.Tick(200);  // four periodic re-sets
  EXPECT_EQ(Ticks(), 2);
  EXPECT_EQ(Stack(e, "StackedBuff"), 1) << "put back by the routine after the buff reset";

  Give(e, "Ticking", 1);
  EXPECT_EQ(Ticks(), 3);
  EXPECT_EQ(Stack(e, "TickingBuff"), 2);
}

}  // namespace
