#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/net/value.h"
#include "engine/render/sprite.h"
#include "game/combat/item_data.h"
#include "game/core/manager_instances.h"

namespace engine::net {
struct RemoteCallInfo;
}

namespace game {

/// The registry of item definitions ("Data/Item", sorted by rarity when the manager starts),
/// the save profile's item progress (found and unlocked items) and the run's enemy item table.
class ItemManager : public BoundManager<ItemManager> {
 public:
  static constexpr std::string_view kDataKind = "Item";
  /// Marks the items of the enemy item table.
  static constexpr const char* kEvolveTag = "进化扩展";
  /// Marks the items that must be unlocked before they are offered.
  static constexpr const char* kUnlockTag = "解锁限制";
  /// The counts of one enemy item table entry taken from the master are cut to this.
  static constexpr std::int32_t kMaxPeerAmount = 99999;

  /// One entry of the enemy item table.
  struct EnemyItem {
    std::shared_ptr<const ItemData> itemData;
    std::int32_t amount = 0;
  };

  /// Pictures of locked items by rarity (`White`, `Yellow`, `Miracle`), for the codex.
  std::vector<engine::render::Sprite> lookSprites;
  /// Effect clip played at the local character when an item is unlocked or first found.
  std::string unlookAudio;
  /// Every definition, by ascending rarity once the manager started.
  std::vector<std::shared_ptr<const ItemData>> ItemDatasList;
  /// The run's enemy item sequence, and the next position in it.
  std::vector<std::shared_ptr<const ItemData>> enemyItemList;
  std::int32_t enemyItemIndex = 0;
  /// The items every enemy of the run receives, with their counts, in the order first given.
  std::vector<EnemyItem> enemyItems;

  void Start() override;

  /// The first definition with that id, or null. Linear.
  static std::shared_ptr<const ItemData> GetItemData(std::string_view id);
  /// The registry's list; empty without a bound manager.
  static const std::vector<std::shared_ptr<const ItemData>>& GetItemDataList();
  /// Sorts by ascending rarity with the registry's own quicksort, which fixes the order of
  /// items of equal rarity (the last element of each range is the pivot).
  static void QuickSort(std::vector<std::shared_ptr<const ItemData>>& list);

  /// The rarity's colour in the world, on borders and in messages.
  static engine::Color GetRarityColor(ItemRarity rarity);
  /// The rarity's colour in titles and the unlock prompt.
  static engine::Color GetUIRarityColor(ItemRarity rarity);
  /// The unlock cost in the profile's `point`: 1, 1, 2 by rarity, 0 for enemy items.
  static std::int32_t GetUnLookCost(ItemRarity rarity);
  /// Whether the item's tags hold the text exactly.
  static bool IsExistTag(const ItemData& itemData, std::string_view existTag);
  /// Whether the save profile's `foundItem` (resp. `unlockItem`) holds the id; false without a profile.
  static bool IsFoundItem(const ItemData& itemData);
  static bool IsUnLookItem(const ItemData& itemData);
  /// A first find: recorded in the profile and saved, announced on this client's message bar
  /// and the unlock sound played at the local character. Nothing when already found or without
  /// a profile.
  static void FoundItem(const ItemData& itemData);
  /// Unlocks the item with the profile's `point`: too few gives the refusal prompt and changes
  /// nothing; else the cost is paid, the id recorded and saved, the success prompt shown and
  /// the unlock sound played. Nothing without a profile.
  static void UnLookItem(const ItemData& itemData);

  /// Builds the run's sequence: two white, two yellow and one miracle item tagged "进化扩展",
  /// drawn without repeat by the general random source; empties the table.
  static void InitializeEnemyItems();
  /// On the master when the enemy level rises, under the evolve extension: the next item of
  /// the sequence (cyclic) gains one in the table, every client's message bar is told, and the
  /// table goes to the others ("SyncEnemyItems" on the local character's view).
  static void OnEnemyLevelUpGiveItem();
  /// The table as "SyncEnemyItems" carries it: item id to count.
  engine::net::ValueMap EnemyItemsMessage() const;
  /// Receiver of "SyncEnemyItems" (through the sender's character): the table is rebuilt from
  /// the master's map only. Unknown ids and counts below 1 are skipped, counts above
  /// `kMaxPeerAmount` cut to it.
  static void SyncEnemyItems(const engine::net::RemoteCallInfo& info, const engine::net::ValueMap& items);
};

}  // namespace game
