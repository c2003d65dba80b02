/*
 * Loads item records into one list sorted by rarity, and lookups by id, the colours and the
 * profile progress work from those records. `Start` has to run before the enemy sequence is drawn,
 * because the draw reads the loaded list. A find or an unlock changes the profile in memory, saves
 * it, and only then shows text and plays the sound. For enemies, `InitializeEnemyItems` draws a
 * short sequence, each level-up counts its next item into a table, and the whole table is sent so
 * that `SyncEnemyItems` can replace the copy on other clients.
 */
#include "game/combat/item_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_service.h"
#include "engine/net/network_view.h"
#include "engine/net/remote_call_table.h"
#include "engine/reflect/registry.h"
#include "game/combat/buff_manager.h"
#include "game/combat/record_files.h"
#include "game/core/archive_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/network_manager.h"
#include "game/core/tool_manager.h"
#include "game/run/coeff_manager.h"
#include "game/ui/game_menu_handler.h"
#include "game/ui/message_bar_handler.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

using ItemList = std::vector<std::shared_ptr<const ItemData>>;

// Moves the rarities below the last element's to the front and puts that element right behind
// them; `i` is the last index of the lower group. Rarities 2, 0, 1 have pivot 1: the 0 swaps with
// the 2, giving 0, 2, 1, then the pivot swaps into index 1, giving 0, 1, 2, and 1 is returned.
int Partition(ItemList& list, int left, int right) {
  const ItemRarity pivot = list[right]->rarity;
  int i = left - 1;
  for (int j = left; j < right; ++j)
    if (list[j]->rarity < pivot) std::swap(list[++i], list[j]);
  std::swap(list[i + 1], list[right]);
  return i + 1;
}

// Both bounds are inclusive and signed, since `p - 1` is -1 when the pivot lands at index 0. The
// call takes the left part and the loop carries on with the right one. The left part holds only
// rarities strictly below the pivot, so the nesting is limited by the number of different
// rarities, not by the list's length.
void Sort(ItemList& list, int left, int right) {
  while (left < right) {
    const int p = Partition(list, left, right);
    Sort(list, left, p - 1);
    left = p + 1;
  }
}

const char* RarityHex(ItemRarity rarity) {
  switch (rarity) {
    case ItemRarity::Yellow: return "#ffbd4f";
    case ItemRarity::Miracle: return "#ff78ff";
    case ItemRarity::Monster: return "#ff7faa";
    default: return "#ffffff";
  }
}

// Same cases as `RarityHex` with another palette; only `Monster` has the same colour in both.
// White falls to the default.
const char* UIRarityHex(ItemRarity rarity) {
  switch (rarity) {
    case ItemRarity::Yellow: return "#ffbf36";
    case ItemRarity::Miracle: return "#c05dff";
    case ItemRarity::Monster: return "#ff7faa";
    default: return "#81a0f3";
  }
}

bool Holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Null without an archive manager, so callers test the result before they touch progress.
ArchiveData* Profile() {
  ArchiveManager* archive = ArchiveManager::instance();
  return archive ? archive->GetArchiveData() : nullptr;
}

// A failed write is only logged. The change in memory is not rolled back, so callers go on as if
// it had been saved.
void SaveProfile() {
  if (ArchiveManager* archive = ArchiveManager::instance(); archive && !archive->SaveArchiveData())
    engine::LogWarning("[Item] the save profile was not written; the change holds until the next save");
}

void PostMessage(const std::string& text, bool isSync) {
  UIManager* ui = UIManager::instance();
  if (MessageBarHandler* bar = ui ? ui->messageHandler.Get() : nullptr) bar->SendMessages(text, isSync);
}

// Needs the local character for the position of the sound; without one, or with no clip named, the
// call is silent.
void PlayUnlookAudio(const ItemManager* manager) {
  AudioManager* audio = AudioManager::instance();
  engine::GameObject* mine = NetworkManager::GetMinePlayer();
  if (!manager || !audio || !mine || manager->unlookAudio.empty()) return;
  audio->CreateAudio(mine->Position(), audio->FindSEAduio(manager->unlookAudio));
}

// Values that read but cannot work: a negative cap and a buff id that names no buff (checked
// when the World has a buff registry to check against).
void CheckItemData(const ItemData& record, engine::reflect::ReadContext& ctx) {
  // A cap of 0 passes; only negative values are reported.
  if (record.maxAmount < 0) {
    engine::reflect::ReadContext::Scope scope(ctx, "maxAmount");
    ctx.Fail("negative (" + std::to_string(record.maxAmount) + ")");
  }
  // An empty buff id is accepted as it is, and the lookup is skipped when no buff manager is
  // bound.
  if (!record.buffID.empty() && BuffManager::instance() && !BuffManager::GetBuffData(record.buffID)) {
    engine::reflect::ReadContext::Scope scope(ctx, "buffID");
    ctx.Fail("names no buff '" + record.buffID + "'");
  }
}

}  // namespace

void ItemManager::Start() {
  // An item's buff must exist, so the buff records load first whichever manager started first.
  if (auto* buffs = BuffManager::instance()) buffs->Load();
  auto loaded = LoadRegisteredRecords<ItemData>(world(), kDataKind, "Item", CheckItemData);
  ItemDatasList.insert(ItemDatasList.end(), loaded.begin(), loaded.end());
  // Sorting comes after the append so that new records mix with those already in the list. The
  // resulting order also decides which item a random index picks in `InitializeEnemyItems`.
  QuickSort(ItemDatasList);
}

std::shared_ptr<const ItemData> ItemManager::GetItemData(std::string_view id) {
  ItemManager* m = instance();
  return m ? FindRecordById(m->ItemDatasList, id) : nullptr;
}

const std::vector<std::shared_ptr<const ItemData>>& ItemManager::GetItemDataList() {
  // A static list, because the function returns a reference that must stay valid after the call.
  static const ItemList kNone;
  ItemManager* m = instance();
  return m ? m->ItemDatasList : kNone;
}

void ItemManager::QuickSort(std::vector<std::shared_ptr<const ItemData>>& list) {
  if (!list.empty()) Sort(list, 0, static_cast<int>(list.size()) - 1);
}

engine::Color ItemManager::GetRarityColor(ItemRarity rarity) { return ToolManager::HexToColor(RarityHex(rarity)); }

engine::Color ItemManager::GetUIRarityColor(ItemRarity rarity) { return ToolManager::HexToColor(UIRarityHex(rarity)); }

std::int32_t ItemManager::GetUnLookCost(ItemRarity rarity) {
  switch (rarity) {
    case ItemRarity::White:
    case ItemRarity::Yellow: return 1;
    case ItemRarity::Miracle: return 2;
    default: return 0;
  }
}

bool ItemManager::IsExistTag(const ItemData& itemData, std::string_view existTag) {
  return std::find(itemData.tags.begin(), itemData.tags.end(), existTag) != itemData.tags.end();
}

bool ItemManager::IsFoundItem(const ItemData& itemData) {
  const ArchiveData* profile = Profile();
  return profile && Holds(profile->foundItem, itemData.id);
}

bool ItemManager::IsUnLookItem(const ItemData& itemData) {
  const ArchiveData* profile = Profile();
  return profile && Holds(profile->unlockItem, itemData.id);
}

// The check for a known id comes first, so the save, the message and the sound happen once per
// item and profile.
void ItemManager::FoundItem(const ItemData& itemData) {
  ArchiveData* profile = Profile();
  if (!profile || Holds(profile->foundItem, itemData.id)) return;
  profile->foundItem.push_back(itemData.id);
  SaveProfile();
  PostMessage("<color=#ff7faa>你发现了一个新的物品 </color><color=" + ToolManager::ColorToHex(GetRarityColor(itemData.rarity)) +
                  ">" + itemData.itemName + "</color>",
              false);
  PlayUnlookAudio(instance());
}

void ItemManager::UnLookItem(const ItemData& itemData) {
  ArchiveData* profile = Profile();
  if (!profile) {
    engine::LogWarning("[Item] {} not unlocked: no save profile", itemData.id);
    return;
  }
  // A second unlock of the same item would only take the currency again.
  if (IsUnLookItem(itemData)) {
    engine::LogInfo("[Item] {} is already unlocked", itemData.id);
    return;
  }
  // Having exactly the cost is enough: with 2 points a Miracle item costs 2 and leaves 0, while
  // with 1 point it is refused.
  const std::int32_t cost = GetUnLookCost(itemData.rarity);
  if (profile->point < cost) {
    UIManager::OpenPromptMenu(PromptType::Prompt, "你持有的衡晶碎片不足以解锁这个物品!");
    return;
  }
  // The payment and the id are both in the profile before the save, so one write carries the two
  // together.
  profile->point -= cost;
  profile->unlockItem.push_back(itemData.id);
  SaveProfile();
  UIManager::OpenPromptMenu(PromptType::Prompt, fmt::format("你成功解锁了 <color={0}>{1}",
                                                            ToolManager::ColorToHex(GetUIRarityColor(itemData.rarity)),
                                                            itemData.itemName));
  // The codex list is refreshed after the id is recorded, so it can already show the item as
  // unlocked.
  if (UIManager* ui = UIManager::instance())
    if (GameMenuHandler* book = ui->bookMenu.Get()) book->UpdateCodexItemList();
  PlayUnlookAudio(instance());
}

void ItemManager::InitializeEnemyItems() {
  ItemManager* m = instance();
  if (!m) return;
  // The pools hold copies of the pointers, so erasing from them leaves the registry untouched. A
  // tagged item of rarity `Monster` enters no pool.
  ItemList pools[3];
  for (const auto& d : m->ItemDatasList) {
    if (!IsExistTag(*d, kEvolveTag)) continue;
    if (d->rarity == ItemRarity::White) pools[0].push_back(d);
    else if (d->rarity == ItemRarity::Yellow) pools[1].push_back(d);
    else if (d->rarity == ItemRarity::Miracle) pools[2].push_back(d);
  }
  // The sequence, the position and the table are reset together; an old position could lie outside
  // a shorter new sequence.
  m->enemyItemList.clear();
  m->enemyItemIndex = 0;
  m->enemyItems.clear();
  const int draws[3] = {2, 2, 1};
  for (int p = 0; p < 3; ++p) {
    // A pool that runs dry ends its draws early. With 5 white, 1 yellow and 3 miracle items the
    // sequence gets 2, 1 and 1, so 4 entries in that order of rarity.
    for (int n = 0; n < draws[p] && !pools[p].empty(); ++n) {
      // The result is used directly as an index, so this relies on `Range` leaving out its upper
      // bound.
      const int at = m->world().random().Range(0, static_cast<int>(pools[p].size()));
      m->enemyItemList.push_back(pools[p][static_cast<std::size_t>(at)]);
      // Taking the drawn item out of the pool is what prevents a repeat.
      pools[p].erase(pools[p].begin() + at);
    }
  }
}

void ItemManager::OnEnemyLevelUpGiveItem() {
  ItemManager* m = instance();
  CoeffManager* run = CoeffManager::instance();
  if (!m || !run || !run->extendEvolve || m->enemyItemList.empty()) return;
  // The position is a public field, so it is brought back into range before it is used as an
  // index.
  if (m->enemyItemIndex < 0 || static_cast<std::size_t>(m->enemyItemIndex) >= m->enemyItemList.size()) m->enemyItemIndex = 0;
  const std::shared_ptr<const ItemData> item = m->enemyItemList[static_cast<std::size_t>(m->enemyItemIndex)];
  // Entries are matched by record pointer, not by id. This works because the sequence and the
  // table both take their pointers from the registry.
  auto entry = std::find_if(m->enemyItems.begin(), m->enemyItems.end(), [&](const EnemyItem& e) { return e.itemData == item; });
  if (entry != m->enemyItems.end()) ++entry->amount;
  else m->enemyItems.push_back({item, 1});
  // With 5 entries, position 4 is followed by 0, so the sixth level-up gives the first item again
  // and its amount becomes 2.
  m->enemyItemIndex = (m->enemyItemIndex + 1) % static_cast<std::int32_t>(m->enemyItemList.size());
  PostMessage("<color=#C05DFF>怪物进化了, 获得了</color><color=" + ToolManager::ColorToHex(GetRarityColor(item->rarity)) + ">" +
                  item->itemName + "</color>",
              true);
  // The table goes out whole, not as a single increment, so a client that missed an earlier call
  // is brought up to date by the next. The sender has already changed its own table and is left
  // out.
  auto* service = engine::net::NetworkService::Current();
  engine::net::NetworkView* view = NetworkManager::GetMineView();
  if (view && service && service->client().InRoom())
    view->RPC("SyncEnemyItems", engine::net::CallTarget::Others, m->EnemyItemsMessage());
}

engine::net::ValueMap ItemManager::EnemyItemsMessage() const {
  engine::net::ValueMap map;
  for (const EnemyItem& e : enemyItems)
    if (e.itemData) map.emplace(e.itemData->id, engine::net::Value(e.amount));
  return map;
}

void ItemManager::SyncEnemyItems(const engine::net::RemoteCallInfo& info, const engine::net::ValueMap& items) {
  ItemManager* m = instance();
  if (!m) return;
  // The sender must both control the view and be the master; a call that fails either test leaves
  // the present table as it is.
  if (!info.senderControlsView || !info.senderIsMaster) {
    engine::LogWarning("[Item] enemy items from actor {}, who is not the master: dropped", info.sender);
    return;
  }
  // Cleared before the rebuild, so an item absent from the message disappears here. The new order
  // is the map's iteration order.
  m->enemyItems.clear();
  int skipped = 0;
  for (const auto& [id, value] : items) {
    const std::int32_t* count = value.TryGet<std::int32_t>();
    // The count is tested before the lookup. A value of another type or a count of 0 is skipped,
    // and 150000 is stored as 99999.
    auto data = count && *count >= 1 ? GetItemData(id) : nullptr;
    if (!data) {
      ++skipped;
      continue;
    }
    m->enemyItems.push_back({std::move(data), std::min(*count, kMaxPeerAmount)});
  }
  if (skipped > 0) engine::LogWarning("[Item] enemy items: {} entries with an unknown id or a bad count skipped", skipped);
}

}  // namespace game
