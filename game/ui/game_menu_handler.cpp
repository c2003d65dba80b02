/*
 * Rebuilds the codex page from scratch on each call: the currency line from the save profile, then
 * one entry per item definition, with title and flags chosen by rarity, tag and progress.
 */
#include "game/ui/game_menu_handler.h"

#include <fmt/format.h>

#include "game/combat/item_manager.h"
#include "game/core/archive_manager.h"

namespace game {

void GameMenuHandler::UpdateCodexItemList() {
  ArchiveManager* archive = ArchiveManager::instance();
  const ArchiveData* profile = archive ? archive->GetArchiveData() : nullptr;
  textValue = fmt::format("持有衡晶碎片: {}", profile ? profile->point : 0);
  codexItems.clear();
  for (const auto& item : ItemManager::GetItemDataList()) {
    CodexEntry entry{item->id, item->itemName, true, false};
    if (item->rarity != ItemRarity::Monster) {
      // The tag decides first, so a tagged item is judged by its unlock alone and its found state
      // is not asked.
      if (ItemManager::IsExistTag(*item, ItemManager::kUnlockTag)) {
        if (!ItemManager::IsUnLookItem(*item)) entry = {item->id, "未解锁", false, true};
      } else if (!ItemManager::IsFoundItem(*item)) {
        entry = {item->id, "未发现", false, false};
      }
    }
    codexItems.push_back(std::move(entry));
  }
}

}  // namespace game
