#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace game {

/// The screen-transition panel. Its wipes complete at once until the canvas UI draws them;
/// callers wait for them as they will for the animated ones.
class TransitionMenuHandler : public engine::Component {
 public:
  // How many of each transition have played (read by tests and the console).
  int arrowStarts = 0;
  int arrowEnds = 0;
  int exitMovieModes = 0;

  // The wipes are static with a handle, so that a menu destroyed mid-wipe ends the wipe instead
  // of leaving the routine a dangling menu.
  /// The arrow wipe-in that covers the screen.
  static engine::Routine PlayArrowStart(engine::Handle<TransitionMenuHandler> menu);
  /// The arrow wipe-out that uncovers the screen; the UI mode ends with it.
  static engine::Routine PlayArrowEnd(engine::Handle<TransitionMenuHandler> menu);
  /// Takes the letterbox away over `waitTime` seconds; the UI mode ends with it.
  void PlayExitMovieMode(float waitTime);
};

}  // namespace game
