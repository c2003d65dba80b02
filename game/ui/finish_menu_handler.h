#pragma once
#include "engine/core/component.h"

namespace game {

/// The score screen. Opens and closes at once until the canvas UI slides it.
class FinishMenuHandler : public engine::Component {
 public:
  bool isOpen = false;

  void PlayOpenFinshAnimation() { isOpen = true; }
  /// Closes the score screen; nothing while it is closed.
  void PlayCloseFinshAnimation() { isOpen = false; }
};

}  // namespace game
