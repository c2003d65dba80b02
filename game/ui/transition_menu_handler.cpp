#include "game/ui/transition_menu_handler.h"

namespace game {

engine::Routine TransitionMenuHandler::PlayArrowStart(engine::Handle<TransitionMenuHandler> menu) {
  if (TransitionMenuHandler* m = menu.Get()) ++m->arrowStarts;
  co_return;
}

}  // namespace game
