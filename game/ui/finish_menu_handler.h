#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/value.h"

namespace game {

class GameStats;

/// The score screen. Opens and closes at once until the canvas UI slides it; holds the lines it
/// shows until the canvas draws them.
class FinishMenuHandler : public engine::Component {
 public:
  /// The longest run-sheet value taken from the master.
  static constexpr std::size_t kMaxPeerValueBytes = 64;

  bool isOpen = false;
  /// "<key> <value>" for each row of the run sheet, in order.
  std::vector<std::string> rows;
  /// "< 总计 " + the score + "分 >".
  std::string total;
  /// Only the master may lead everybody back to the lobby.
  bool lobbyButtonActive = false;

  /// Refreshes the score screen, then opens it.
  void PlayOpenFinshAnimation() {
    UpdateFinishMneuInfo();
    isOpen = true;
  }
  /// Closes the score screen; nothing while it is closed.
  void PlayCloseFinshAnimation() { isOpen = false; }

  /// Recomputes the run sheet's end-of-run rows and score and fills the screen from the sheet;
  /// the master also sends the sheet to the others ("SyncUpdateDeathInfo" on the local
  /// character's view). Nothing without the archive manager.
  void UpdateFinishMneuInfo();

  /// The run sheet as the master sends it: each row's key and value.
  static engine::net::ValueMap DeathInfoMessage(const GameStats& stats);
  /// Takes the master's sheet: every entry must name a row and hold a text of at most
  /// `kMaxPeerValueBytes`, else nothing is taken and false is returned. Each value is stored
  /// as it is (not keeping the larger).
  static bool ApplyDeathInfo(GameStats& stats, const engine::net::ValueMap& message);
};

}  // namespace game
