#include "game/ui/transition_menu_handler.h"

namespace game {

engine::Routine TransitionMenuHandler::PlayArrowStart() {
  ++arrowStarts;
  co_return;
}

}  // namespace game
