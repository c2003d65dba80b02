#include "game/ui/transition_menu_handler.h"

#include "game/ui/ui_manager.h"

namespace game {

namespace {

void EndUIMode() {
  if (UIManager* hub = UIManager::instance()) hub->isUIMode = false;
}

}  // namespace

engine::Routine TransitionMenuHandler::PlayArrowStart() {
  ++arrowStarts;
  co_return;
}

engine::Routine TransitionMenuHandler::PlayArrowEnd() {
  ++arrowEnds;
  EndUIMode();
  co_return;
}

void TransitionMenuHandler::PlayExitMovieMode([[maybe_unused]] float waitTime) {
  ++exitMovieModes;
  EndUIMode();
}

}  // namespace game
