#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

/// The screen-transition panel. Its wipes complete at once until the canvas UI draws them;
/// callers wait for them as they will for the animated ones.
class TransitionMenuHandler : public engine::Component {
 public:
  /// How many arrow wipe-ins have played (read by tests and the console).
  int arrowStarts = 0;

  /// The arrow wipe-in that covers the screen. Static with a handle, so that a menu destroyed
  /// mid-wipe ends the wipe instead of leaving the routine a dangling menu.
  static engine::Routine PlayArrowStart(engine::Handle<TransitionMenuHandler> menu);
};

}  // namespace game
