#include "game/ui/transition_menu_handler.h"

#include "game/ui/ui_manager.h"

namespace game {

namespace {

void EndUIMode() {
  if (UIManager* hub = UIManager::instance()) hub->isUIMode = false;
}

}  // namespace

engine::Routine TransitionMenuHandler::PlayArrowStart(engine::Handle<TransitionMenuHandler> menu) {
  if (TransitionMenuHandler* m = menu.Get()) ++m->arrowStarts;
  co_return;
}

engine::Routine TransitionMenuHandler::PlayArrowEnd(engine::Handle<TransitionMenuHandler> menu) {
  if (TransitionMenuHandler* m = menu.Get()) ++m->arrowEnds;
  EndUIMode();
  co_return;
}

void TransitionMenuHandler::PlayExitMovieMode([[maybe_unused]] float waitTime) {
  ++exitMovieModes;
  EndUIMode();
}

}  // namespace game
