// Speed of the item paths: the periodic re-set of every held item, and a give of a held item.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "game/combat/buff_handler.h"
#include "game/combat/buff_manager.h"
#include "game/combat/combat_types.h"
#include "game/combat/item_handler.h"
#include "game/combat/item_manager.h"

namespace {

// A holder of `count` items, each carried by its own forever buff with a duration of one token.
game::ItemHandler& MakeHolder(engine::World& world, int count) {
  game::RegisterCombatTypes(world.registry());
  auto& buffRegistry = world.CreateObject("BuffManager").AddComponent<game::BuffManager>();
  auto& itemRegistry = world.CreateObject("ItemManager").AddComponent<game::ItemManager>();
  auto& o = world.CreateObject("Holder");
  o.AddComponent<game::BuffHandler>();
  auto& items = o.AddComponent<game::ItemHandler>();
  for (int i = 0; i < count; ++i) {
    auto buff = std::make_shared<game::BuffData>();
    buff->id = "Buff" + std::to_string(i);
    buff->isForever = true;
    buff->maxStack = 99;
    buff->duration = "1+{buff.stack}";
    buffRegistry.BuffDatasList.push_back(buff);
    auto item = std::make_shared<game::ItemData>("Item" + std::to_string(i), "", "", game::ItemRarity::White);
    item->buffID = buff->id;
    itemRegistry.ItemDatasList.push_back(item);
    items.GiveItem(game::ItemInfo(item, o.handle()), 3);
  }
  return items;
}

// One physics step that re-sets 20 item buffs (the registries searched linearly by id).
void BM_ItemReSet20(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::ItemHandler& items = MakeHolder(world, 20);
  for (auto _ : state) {
    items.updateTimer = -1;
    items.FixedUpdate();
  }
  state.counters["items"] = 20;
}
BENCHMARK(BM_ItemReSet20);

// A give of the last of 20 held items: the find, the buff set and the OnTick check.
void BM_GiveItemHeld(benchmark::State& state) {
  engine::World world{engine::WorldOptions{.logToStderr = false}};
  game::ItemHandler& items = MakeHolder(world, 20);
  const game::ItemInfo last(game::ItemManager::GetItemData("Item19"), items.gameObject().handle());
  for (auto _ : state) {
    items.GiveItem(last, 1);
    items.itemList.back()->curAmount = 3;
  }
}
BENCHMARK(BM_GiveItemHeld);

}  // namespace
