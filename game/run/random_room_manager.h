#pragma once
#include "game/core/manager_instances.h"

namespace game {

/// The level generator's stage configurations. Holds which configuration is current until
/// the authored configurations exist.
class RandomRoomManager : public BoundManager<RandomRoomManager> {
 public:
  /// Index of the current stage's configuration in the authored list; -1 before the first.
  int roomInfoIndex = -1;

  /// Back to the first stage's configuration. Nothing without a bound instance.
  static void ResetRoomInfo() {
    if (RandomRoomManager* m = instance()) m->roomInfoIndex = 0;
  }
};

}  // namespace game
