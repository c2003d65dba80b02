#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

/// The book menu's codex page, as the canvas UI will draw it: the currency line and one entry
/// per item definition, in registry order.
class GameMenuHandler : public engine::Component {
 public:
  /// One codex cell.
  struct CodexEntry {
    std::string id;
    std::string title;     ///< the item name, "未解锁" or "未发现"
    bool isFound = false;  ///< the item is shown
    bool isLook = false;   ///< the item is locked and can be bought
  };

  std::string textValue;  ///< "持有衡晶碎片: <point>"
  std::vector<CodexEntry> codexItems;

  /// Refreshes the currency line from the save profile (0 without one) and every entry: enemy
  /// items are always shown; an item tagged "解锁限制" is locked until unlocked; any other item
  /// is hidden until found.
  void UpdateCodexItemList();
};

}  // namespace game
